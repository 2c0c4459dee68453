#include "CardTruth.h"

namespace quorvel::tables {

CardTruth CardTruth::of(const TableScene &scene)
{
    CardTruth truth;
    const double scale = scene.size.height() / 720.0;
    for (const SeatScene &seat : scene.seats) {
        std::vector<Card> cards;
        for (int c = 0; c < 2; ++c) {
            if (!seat.cardBoxes[c].isEmpty())
                cards.push_back(Card{seat.cardBoxes[c], seat.faceUp ? seat.cards[c] : QStringLiteral("back")});
        }
        truth.seats.push_back(std::move(cards));
    }
    for (int c = 0; c < scene.boardCount; ++c)
        truth.board.push_back(Card{scene.boardCardBoxes[c], scene.boardCards[c]});
    if (scene.pot)
        truth.potBox = scene.potBox.adjusted(-4 * scale, -3 * scale, 4 * scale, 3 * scale);
    return truth;
}

} // namespace quorvel::tables
