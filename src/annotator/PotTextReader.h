#pragma once

#include "common/Expected.h"

#include <QImage>
#include <QString>

#include <optional>

namespace quorvel::PotTextReader {

// Reads the amount in a cut of the pot box with the text recogniser: the
// recognised lines joined by single spaces, trimmed, then only the characters
// of "0123456789.," kept in order ("Pot: 1,250" → "1,250", "1 200" and "BB" →
// "1200"). None when nothing is read or nothing is left; an error when the
// recogniser itself fails, so a stored value is not replaced by nothing.
// Blocks while the shared vision pool reads: call it off the GUI thread.
Expected<std::optional<QString>> read(const QImage &image);

} // namespace quorvel::PotTextReader
