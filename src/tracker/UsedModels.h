#pragma once

#include "store/GameSession.h"

#include <QList>
#include <QStringList>

namespace quorvel {

// The model names already used, offered as chips by the editor sheets: every
// record's name trimmed of spaces and line breaks, blanks dropped, each distinct
// name once (letter case counts), the most used first, then alphabetically
// ignoring case.
QStringList usedModels(const QList<GameSession> &allSessions);

} // namespace quorvel
