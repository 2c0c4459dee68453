#pragma once

#include "store/GameSession.h"

#include <QList>

#include <optional>

namespace quorvel {

// The Summary's four figures over the filtered records.
struct TrackerTotals {
    double totalProfit = 0;   // sum of every record's net
    double totalInvested = 0; // sum of the investments that are 0 or more
    std::optional<double> roi;     // profit ÷ invested, when anything was invested
    std::optional<double> itmRate; // tournaments in the money ÷ tournaments, when there are any

    static TrackerTotals of(const QList<GameSession> &sessions);
};

} // namespace quorvel
