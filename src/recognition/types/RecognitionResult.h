#pragma once

#include "recognition/types/PlayerInfo.h"
#include "recognition/types/TableInfo.h"

#include <QStringList>

#include <vector>

namespace quorvel {

// One frame's table state. Compared field by field to tell a new state from a
// repeated one; it has no JSON form of its own.
struct RecognitionResult {
    QString message;
    std::vector<PlayerInfo> players;
    TableInfo table;
    QStringList detectedNotes;

    friend bool operator==(const RecognitionResult &, const RecognitionResult &) = default;
};

} // namespace quorvel
