#pragma once

#include "recognition/types/OCRToken.h"
#include "recognition/types/Rect.h"

#include <optional>
#include <vector>

namespace quorvel {

// A seat's stack or bet zone read once more from the pixels around it alone.
// The area's reading loses amounts the player-areas model places well: a bet
// beside its chip reads with the chip's ring as letters ("W0)." for "400.00"),
// as its tail only ("00" for "1.00") or not at all, and a stack may keep only
// its last digits ("70" for "470"). The same text read in a crop of its own,
// with room around it, often comes out whole. Boxes are normalised to the seat's area. Pure: the
// crop and its reading are the caller's.
class AmountZoneReading {
public:
    // Where the zone is read again when the token it matches (as
    // PlayerAreaParser::matchTokenToZone matches it) is no amount, is narrower
    // than kShortShare of the zone, starts or ends well inside it, or is
    // missing: the zone widened (see widened). Absent when the token is an
    // amount spanning the zone.
    static std::optional<Rect> boxToReadAgain(const Rect &zone, const std::vector<OCRToken> &tokens,
                                              double iouThreshold, double centerMaxDist);

    // The amount read again, from the tokens of that box (normalised to the
    // area): the one matching the zone, when it is an amount and says more
    // than the first reading: no shorter than the zone's first token, and
    // longer when that is an amount. A shorter text lost part of its line to
    // the crop ("Pot 5K" gives "5K" where a bet zone lay on the pot's line;
    // "Roll938" gives "95" where a stack zone lay on the name), and an amount
    // no longer than the first one adds nothing. A chip read as letters
    // longer than its amount ("CJA" for "2") stays unread. Nor is a card's
    // index an amount (PlayerAreaParser::isCardIndex over `cards`, the seat's
    // card boxes): a zone boxed over a face-up card gives its "10" when read
    // again, where the area's reading found nothing.
    static std::optional<OCRToken> amountReadAgain(const Rect &zone, const std::vector<OCRToken> &tokens,
                                                   const std::vector<OCRToken> &again, double iouThreshold,
                                                   double centerMaxDist, const std::vector<Rect> &cards = {});

    // Whether the token's left edge lies further inside the zone than one of
    // its characters is wide: the first characters were lost, where a card
    // laid over the plate parts the line ("ker753" for "poker753", "8,083"
    // for "228,083"), while the model boxes the whole text.
    static bool startsWellInside(const OCRToken &token, const Rect &zone);
    // The same at the token's right edge: an amount's last digits lost beside
    // a chip ("$1,00" for "$1,200", "1,000.0" for "1,000.00").
    static bool endsWellInside(const OCRToken &token, const Rect &zone);

    // The zone widened on each side by kRoom of its height, within the area;
    // absent when nothing is left.
    static std::optional<Rect> widened(const Rect &zone);

    static constexpr double kShortShare = 0.7;
    static constexpr double kRoom = 0.6;
};

} // namespace quorvel
