#pragma once

#include "recognition/types/DetectedRect.h"
#include "recognition/types/OCRToken.h"

#include <vector>

namespace quorvel {

// A seat's name or stack that the text reader split into fragments on one
// line ("sammi" "ke899" where the dot of an i was lost; "river_tilt_1" "33")
// made one text again where the player-areas model boxes the whole: the model sees
// one text there, and the fragments alone give a name cut short and a stray
// amount taken for a bet. Boxes are normalised to the seat's area. Pure.
class ZoneTextJoining {
public:
    // The tokens with the fragments inside the last "name" zone and inside
    // the last "stack" zone (any case) each joined into one token, left to
    // right and without a space, in place of the first fragment: fragments
    // whose centres lie in the zone, each overlapping the next by half the
    // smaller height at least; and only when the whole could be that field:
    // an amount for a stack, a lettered text for a name, none of whose
    // fragments holds more than letters, digits and underscores (a bet drawn
    // beside the name may lie in the name's zone).
    static std::vector<OCRToken> joined(const std::vector<DetectedRect> &zones, std::vector<OCRToken> tokens);
};

} // namespace quorvel
