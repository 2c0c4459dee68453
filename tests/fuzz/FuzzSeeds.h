#pragma once

#include <QString>

namespace quorvel::fuzz {

// Writes the seeds of every fuzz target into `folder`/<target name>/: the
// manifest fixtures from `fixtures`, presets and region layouts, model files
// built the way the model tests build them, and answers like the fake servers'.
// Generated, so no binary seed is kept in the repository.
void writeSeeds(const QString &folder, const QString &fixtures);

} // namespace quorvel::fuzz
