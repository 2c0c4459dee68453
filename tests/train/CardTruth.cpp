#include "CardTruth.h"

namespace quorvel::tables {

CardTruth CardTruth::of(const TableScene &scene)
{
    CardTruth truth;
    const double scale = scene.size.height() / 720.0;
    for (const SeatScene &seat : scene.seats) {
        std::vector<Card> cards;
        if (seat.occupied && !seat.folded) {
            // The renderer fans the two cards over the seat's cards box, the
            // right one over the left one's last fifth.
            const double width = seat.cardsBox.width() / 1.8;
            for (int c = 0; c < 2; ++c) {
                const QRectF box(seat.cardsBox.left() + c * width * 0.8, seat.cardsBox.top(), width,
                                 seat.cardsBox.height());
                cards.push_back(Card{box, seat.faceUp ? seat.cards[c] : QStringLiteral("back")});
            }
        }
        truth.seats.push_back(std::move(cards));
    }
    const double cardWidth = scene.boardBox.height() * 0.7;
    const double gap = (scene.boardBox.width() - 5 * cardWidth) / 4;
    for (int c = 0; c < scene.boardCount; ++c) {
        const QRectF box(scene.boardBox.left() + c * (cardWidth + gap), scene.boardBox.top(), cardWidth,
                         scene.boardBox.height());
        truth.board.push_back(Card{box, scene.boardCards[c]});
    }
    if (scene.pot)
        truth.potBox = scene.potBox.adjusted(-4 * scale, -3 * scale, 4 * scale, 3 * scale);
    return truth;
}

Json::Value CardTruth::truthJson(const TableScene &scene) const
{
    Json::Value truth = scene.truthJson();
    const auto labels = [](const std::vector<Card> &cards) {
        Json::Value list = Json::Value::array();
        for (const Card &card : cards)
            list.push_back(Json::string(card.label));
        return list;
    };
    for (std::size_t s = 0; s < seats.size() && s < truth["players"].size(); ++s) {
        if (!seats[s].empty())
            truth["players"][s]["cards"] = labels(seats[s]);
    }
    truth["board"] = labels(board);
    return truth;
}

} // namespace quorvel::tables
