#pragma once

#include "recognition/reading/OCRFullResult.h"
#include "recognition/types/Rect.h"

#include <QSizeF>

#include <vector>

namespace quorvel {

// A bet drawn beside a seat's plate, on the side of a neighbour, may reach
// into the neighbour's area, cut by its side, and each of the two seats then
// reads it as its own. The seats are read one by one from their own crops;
// only the whole table tells whose bet it is.
class SharedBets {
public:
    // Of two seats whose bets lie on one place of the frame (their boxes
    // overlapping by half the smaller one or more), a seat whose bet touches
    // a side of its area (within 2 px) while the other's lies wholly inside
    // the other's area keeps none: the bet is the seat's that sees it whole.
    // Where the place alone does not tell (a bet wholly inside both areas),
    // both keep it. Bet boxes are normalised to each seat's area, the areas to
    // the frame of the size given.
    static void settle(std::vector<OCRFullResult::Player> &players, const std::vector<Rect> &areas,
                       const QSizeF &frame);
};

} // namespace quorvel
