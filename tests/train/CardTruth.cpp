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
    // Room on both sides, as a user draws it: a detector's box a little short
    // of the text would cut the last digits off the amount.
    if (scene.pot) {
        const double side = std::max(4 * scale, 0.2 * scene.potBox.width());
        truth.potBox = scene.potBox.adjusted(-side, -3 * scale, side, 3 * scale);
    }
    return truth;
}

} // namespace quorvel::tables
