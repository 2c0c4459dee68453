/*
 * Converts actions to their text names and back by searching one shared table, so both directions
 * agree.
 */
#include "recognition/advice/PokerAction.h"

#include <array>

namespace quorvel {

namespace {
// A new action needs a row here and a larger array size; without a row, rawValue returns a null
// string for it.
constexpr std::array<std::pair<PokerAction, const char *>, 7> kRaw{{
    {PokerAction::wait, "wait"},
    {PokerAction::fold, "fold"},
    {PokerAction::check, "check"},
    {PokerAction::call, "call"},
    {PokerAction::bet, "bet"},
    {PokerAction::raise, "raise"},
    {PokerAction::allIn, "allIn"},
}};
} // namespace

QString rawValue(PokerAction action)
{
    for (const auto &[value, raw] : kRaw)
        if (value == action)
            return QString::fromLatin1(raw);
    return QString();
}

std::optional<PokerAction> pokerActionFromRaw(const QString &raw)
{
    for (const auto &[value, text] : kRaw)
        if (raw == QLatin1String(text))
            return value;
    return std::nullopt;
}

} // namespace quorvel
