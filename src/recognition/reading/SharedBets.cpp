/*
 * Compares the seats' bets pair by pair in frame pixels and clears the losers in a separate last
 * pass, so the outcome does not depend on the order in which pairs are met.
 */
#include "recognition/reading/SharedBets.h"

#include "recognition/reading/PlayerAreaParser.h"

#include <algorithm>

namespace quorvel {

void SharedBets::settle(std::vector<OCRFullResult::Player> &players, const std::vector<Rect> &areas,
                        const QSizeF &frame)
{
    const std::size_t seats = std::min(players.size(), areas.size());
    // Both helpers dereference betBox, so they may be called only after the pair loop has checked
    // that the box is there.
    auto inFrame = [&](std::size_t s) {
        const Rect &box = *players[s].betBox, &area = areas[s];
        return QRectF((area.x + box.x * area.width) * frame.width(), (area.y + box.y * area.height) * frame.height(),
                      box.width * area.width * frame.width(), box.height * area.height * frame.height());
    };
    auto cut = [&](std::size_t s) {
        return PlayerAreaParser::cutByTheArea(*players[s].betBox, QSizeF(areas[s].width * frame.width(),
                                                                         areas[s].height * frame.height()));
    };
    std::vector<bool> loses(seats);
    for (std::size_t s = 0; s < seats; ++s) {
        for (std::size_t t = s + 1; t < seats; ++t) {
            if (!players[s].bet || !players[t].bet || !players[s].betBox || !players[t].betBox)
                continue;
            const QRectF a = inFrame(s), b = inFrame(t), both = a.intersected(b);
            const double smaller = std::min(a.width() * a.height(), b.width() * b.height());
            // The half counts as enough: boxes of 40×20 and 30×20 sharing 15×20 give 2 × 300
            // against 600 and go on. The empty test is needed for boxes without area, where 0 < 0
            // would let them through.
            if (both.isEmpty() || 2 * both.width() * both.height() < smaller || cut(s) == cut(t))
                continue;
            // Exactly one of the two is cut here, so if it is not s it is t.
            loses[cut(s) ? s : t] = true;
        }
    }
    for (std::size_t s = 0; s < seats; ++s) {
        if (loses[s]) {
            players[s].bet.reset();
            players[s].betBox.reset();
        }
    }
}

} // namespace quorvel
