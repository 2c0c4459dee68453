#pragma once

#include <QString>

namespace quorvel::StartupFailure {

// Shows why Quorvel cannot start in a window of its own and returns once the
// user has read it: started from a menu, nobody sees the terminal.
void report(const QString &message);

} // namespace quorvel::StartupFailure
