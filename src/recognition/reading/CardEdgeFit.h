#pragma once

#include "recognition/types/Rect.h"

#include <QImage>

namespace quorvel {

// A detector's card box set onto the card's own edges. The classifier learnt
// cards from boxes drawn on their edges, and a card's index sits in its top left
// corner: a box whose left edge lies a few pixels inside the card cuts the
// index, one that starts on the card beneath takes that card's side for this
// one's, and one wider or taller than the card shifts the classifier's centre
// cut off the index. A card's side is a straight edge along the whole card, set
// apart from the rank and suit marks near it, which run along a fraction of it.
class CardEdgeFit {
public:
    // The box (normalised to `region`) with its left side, its right side and
    // its top each moved to the line within a fifth of the box's height of it
    // where an edge runs along the most of that side's middle (the nearer of
    // equally long ones), when one runs along seven tenths of it or more; the
    // bottom stays, as a seat's plate often hides the cards' feet. The box as it
    // is when it lies off the picture.
    static Rect fitted(const QImage &region, const Rect &box);
};

} // namespace quorvel
