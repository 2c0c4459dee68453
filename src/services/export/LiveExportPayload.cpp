/*
 * Turns a recognition result into the JSON body of a live export in two stages. fromResult copies
 * the result into plain values and settles what each card slot says; encode then builds the JSON
 * tree through the nested toJson methods and serializes it. The payload keeps no link to the
 * result, so it can be encoded after the result has changed.
 */
#include "services/export/LiveExportPayload.h"

namespace quorvel {

// Classifies on trimmed text, so "  " is hidden and " Back " is back. Any other text passes as a
// value with its letter case kept and no check that it names a card: " Ah " gives "value" with
// "Ah".
LiveExportPayload::CardInfo LiveExportPayload::CardInfo::fromRaw(const QString &raw)
{
    const QString text = raw.trimmed();
    if (text.isEmpty())
        return CardInfo{QStringLiteral("hidden"), std::nullopt};
    if (text.toLower() == QLatin1String("back"))
        return CardInfo{QStringLiteral("back"), std::nullopt};
    return CardInfo{QStringLiteral("value"), text};
}

Json::Value LiveExportPayload::CardInfo::toJson() const
{
    Json::Value object = Json::Value::object();
    object["status"] = Json::string(status);
    Json::putOptional(object, "value", value);
    return object;
}

Json::Value LiveExportPayload::Player::toJson() const
{
    Json::Value object = Json::Value::object();
    object["index"] = index;
    object["name"] = Json::string(name);
    Json::putOptional(object, "stack", stack);
    Json::putOptional(object, "bet", bet);
    object["cards"] = Json::array(cards, [](const CardInfo &card) { return card.toJson(); });
    return object;
}

Json::Value LiveExportPayload::Table::toJson() const
{
    auto strings = [](const QStringList &texts) {
        Json::Value out = Json::Value::array();
        for (const QString &text : texts)
            out.push_back(Json::string(text));
        return out;
    };
    Json::Value object = Json::Value::object();
    object["community"] = strings(community);
    object["rawCommunity"] = strings(rawCommunity);
    Json::putOptional(object, "pot", pot);
    Json::putOptional(object, "blinds", blinds);
    return object;
}

LiveExportPayload LiveExportPayload::fromResult(const RecognitionResult &result, const QDateTime &now)
{
    LiveExportPayload payload;
    payload.timestamp = now;
    payload.players.reserve(result.players.size());
    for (std::size_t p = 0; p < result.players.size(); ++p) {
        const PlayerInfo &info = result.players[p];
        Player player;
        // Numbers follow the position in the result, so an entry with an empty name still takes
        // its number and later players do not shift.
        player.index = int(p) + 1;
        player.name = info.name;
        player.stack = info.stack;
        player.bet = info.bet;
        for (std::size_t c = 0; c < info.cards.size() && c < 2; ++c)
            player.cards.push_back(CardInfo::fromRaw(info.cards[c].raw));
        payload.players.push_back(std::move(player));
    }
    // Board texts go out as read: unlike hole cards they are neither trimmed nor
    // tested after trimming, so receivers see exactly what recognition saw.
    for (const Card &card : result.table.communityCards) {
        payload.table.rawCommunity.append(card.raw);
        // Only the filtered list drops entries: "Ah", "" and "BACK" give three raw texts but just
        // "Ah" here, so positions in the two lists need not match.
        if (!card.raw.isEmpty() && card.raw.toLower() != QLatin1String("back"))
            payload.table.community.append(card.raw);
    }
    payload.table.pot = result.table.pot;
    payload.table.blinds = result.table.blinds;
    return payload;
}

Json::Value LiveExportPayload::toJson() const
{
    Json::Value object = Json::Value::object();
    Json::put(object, "timestamp", [&] { return Json::date(timestamp); });
    object["players"] = Json::array(players, [](const Player &player) { return player.toJson(); });
    object["table"] = table.toJson();
    return object;
}

Expected<QByteArray> LiveExportPayload::encode() const
{
    // toJson reports failure by throwing; attempt turns that into an Expected, so callers of
    // encode have one error path.
    Expected<Json::Value> document = Json::attempt([&] { return toJson(); });
    if (!document)
        return makeError(QStringLiteral("Could not encode the live export payload: %1").arg(document.error()));
    return Json::serialize(*document);
}

} // namespace quorvel
