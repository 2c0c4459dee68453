#pragma once

#include "common/Expected.h"

#include <QString>

namespace quorvel::ModelCheck {

// What the model checker process does with one file: reads it as `kind`
// ("detector", "classifier" or "strategy") the way Quorvel loads that kind,
// checks its structure, loads it and runs it once on a blank input (the
// strategy model on a row of zeros and a row of missing values). Nothing when
// all of that works; otherwise why not. A file that crashes or hangs a model
// library does so here, in the checker's process.
Expected<void> run(const QString &kind, const QString &path);

} // namespace quorvel::ModelCheck
