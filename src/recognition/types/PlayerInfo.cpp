/*
 * Converts one seat's reading to and from JSON and hashes it; name and cards are required on
 * reading, stack and bet are optional.
 */
#include "recognition/types/PlayerInfo.h"

namespace quorvel {

Json::Value PlayerInfo::toJson() const
{
    Json::Value object = Json::Value::object();
    object["name"] = Json::string(name);
    Json::putOptional(object, "stack", stack);
    Json::putOptional(object, "bet", bet);
    object["cards"] = Card::listToJson(cards);
    return object;
}

PlayerInfo PlayerInfo::fromJson(const Json::Value &value)
{
    PlayerInfo player;
    player.name = Json::field(value, "name", Json::readString);
    player.stack = Json::optionalField(value, "stack", Json::readString);
    player.bet = Json::optionalField(value, "bet", Json::readString);
    player.cards = Json::field(value, "cards", Card::listFromJson);
    return player;
}

// Each field's hash seeds the next. The same four fields take part in operator==, so a field added
// to the struct belongs here too.
size_t qHash(const PlayerInfo &player, size_t seed) noexcept
{
    seed = ::qHash(player.name, seed);
    seed = Json::hashOptional(player.stack, seed);
    seed = Json::hashOptional(player.bet, seed);
    return qHash(player.cards, seed);
}

} // namespace quorvel
