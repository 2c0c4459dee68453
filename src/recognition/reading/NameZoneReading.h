#pragma once

#include "recognition/types/OCRToken.h"
#include "recognition/types/Rect.h"

#include <optional>
#include <vector>

namespace quorvel {

// A seat's name whose first letters the area's reading lost, read once more
// from the pixels around its zone alone. Where a card lies over the plate, the
// line is parted at the card's edge and its start goes unread ("ker753" for
// "poker753", "rind519" for "Grind519"), while the player-areas model boxes
// the whole name; read in a crop of its own, the name often comes out whole.
// Boxes are normalised to the seat's area. Pure: the crop and its reading are
// the caller's.
class NameZoneReading {
public:
    // Where the zone is read again when the name's token starts well inside
    // it (AmountZoneReading::startsWellInside): the zone widened as an amount's
    // is. Absent otherwise.
    static std::optional<Rect> boxToReadAgain(const Rect &zone, const OCRToken &name);

    // The name read again: the token of the second reading that matches the
    // zone (as PlayerAreaParser::matchTokenToZone matches it), when it has
    // letters, is longer than the first reading and ends with it. A reading
    // that ends otherwise is another text, or the same one misread anew (the
    // crop often holds the stack, which may match the zone as well).
    static std::optional<OCRToken> nameReadAgain(const Rect &zone, const OCRToken &name,
                                                 const std::vector<OCRToken> &again, double iouThreshold,
                                                 double centerMaxDist);
};

} // namespace quorvel
