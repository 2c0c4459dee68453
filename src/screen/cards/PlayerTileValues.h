#pragma once

#include "recognition/types/PlayerInfo.h"

#include <QString>

namespace quorvel::PlayerTileValues {

// What a seat tile shows in its cards row.
enum class CardsIndicator {
    dash,     // no player-areas detector: "—"
    none,     // the seat has no cards: the gray "none" pill
    detected, // cards found but no classifier to name them: the orange "detected" pill
    badges,   // one badge per card
};

// The values a tile derives from its seat reading (`player` null: no reading).
// They return shared copies of the reading's texts, so reading a tile again
// costs no allocation.
QString name(const PlayerInfo *player);   // the name, or "—" when absent or empty
QString stack(const PlayerInfo *player);  // the stack, "—" when absent; an empty stack stays empty
QString bet(const PlayerInfo *player);    // the bet, by the stack's rule
CardsIndicator cardsIndicator(const PlayerInfo *player, bool hasPlayerDetector, bool hasClassifier);
// The adaptive grid's column count: as many columns of at least 180 with 8
// between them as fit in `width` (at least one).
int gridColumns(int width);

} // namespace quorvel::PlayerTileValues
