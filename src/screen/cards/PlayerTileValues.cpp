/*
 * Reduces a seat reading, or its absence, to the texts and the cards state a tile shows, keeping
 * no state between calls.
 */
#include "screen/cards/PlayerTileValues.h"

#include <algorithm>

namespace quorvel::PlayerTileValues {

namespace {

const QString &dash()
{
    static const QString text = QStringLiteral("—");
    return text;
}

} // namespace

QString name(const PlayerInfo *player)
{
    return player && !player->name.isEmpty() ? player->name : dash();
}

QString stack(const PlayerInfo *player)
{
    return player && player->stack ? *player->stack : dash();
}

QString bet(const PlayerInfo *player)
{
    return player && player->bet ? *player->bet : dash();
}

CardsIndicator cardsIndicator(const PlayerInfo *player, bool hasPlayerDetector, bool hasClassifier)
{
    // The missing detector is tested first, so it gives the dash even when the reading holds
    // cards.
    if (!hasPlayerDetector)
        return CardsIndicator::dash;
    if (!player || player->cards.empty())
        return CardsIndicator::none;
    if (!hasClassifier)
        return CardsIndicator::detected;
    return CardsIndicator::badges;
}

int gridColumns(int width)
{
    // One spacing is added because n columns have n - 1 gaps: 556 gives 564 / 188 = 3 columns, 555
    // gives 2.
    constexpr int minimumColumn = 180;
    constexpr int spacing = 8;
    return std::max(1, (width + spacing) / (minimumColumn + spacing));
}

} // namespace quorvel::PlayerTileValues
