/*
 * Holds one piece of advice as a plain value; the defaults mean wait, with no amount and zero
 * confidence.
 */
#pragma once

#include "recognition/advice/PokerAction.h"

#include <optional>

namespace quorvel {

struct PokerRecommendation {
    PokerAction action = PokerAction::wait;
    std::optional<QString> amountHint; // already formatted, e.g. "7.5 bb"
    QString reason;
    double confidence = 0;
    QString summary;

    friend bool operator==(const PokerRecommendation &, const PokerRecommendation &) = default;
};

} // namespace quorvel
