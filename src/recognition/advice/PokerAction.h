#pragma once

#include <QString>

#include <optional>

namespace quorvel {

enum class PokerAction { wait, fold, check, call, bet, raise, allIn };

// "wait", "fold", "check", "call", "bet", "raise", "allIn"
QString rawValue(PokerAction action);
// Exact match only; any other text gives none.
std::optional<PokerAction> pokerActionFromRaw(const QString &raw);

} // namespace quorvel
