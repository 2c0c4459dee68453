#include "tracker/TrackerTotals.h"

namespace quorvel {

TrackerTotals TrackerTotals::of(const QList<GameSession> &sessions)
{
    TrackerTotals totals;
    qsizetype tournaments = 0;
    qsizetype inTheMoney = 0;
    for (const GameSession &session : sessions) {
        totals.totalProfit += session.net();
        // A negative (or not-a-number) investment raises the profit but never
        // lowers what counts as invested.
        if (session.invested >= 0)
            totals.totalInvested += session.invested;
        if (session.type == GameSession::GameType::tournament) {
            ++tournaments;
            if (session.isITM() == true)
                ++inTheMoney;
        }
    }
    if (totals.totalInvested > 0)
        totals.roi = totals.totalProfit / totals.totalInvested;
    if (tournaments > 0)
        totals.itmRate = double(inTheMoney) / double(tournaments);
    return totals;
}

} // namespace quorvel
