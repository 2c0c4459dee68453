/*
 * Converts the shared table state to and from JSON and hashes it; the community cards are required
 * on reading, while pot and blinds may be absent.
 */
#include "recognition/types/TableInfo.h"

namespace quorvel {

Json::Value TableInfo::toJson() const
{
    Json::Value object = Json::Value::object();
    object["communityCards"] = Card::listToJson(communityCards);
    Json::putOptional(object, "pot", pot);
    Json::putOptional(object, "blinds", blinds);
    return object;
}

TableInfo TableInfo::fromJson(const Json::Value &value)
{
    TableInfo table;
    table.communityCards = Json::field(value, "communityCards", Card::listFromJson);
    table.pot = Json::optionalField(value, "pot", Json::readString);
    table.blinds = Json::optionalField(value, "blinds", Json::readString);
    return table;
}

// Chains the three fields that operator== compares, each result seeding the next, so a field left
// out of the comparison must stay out here.
size_t qHash(const TableInfo &table, size_t seed) noexcept
{
    seed = qHash(table.communityCards, seed);
    seed = Json::hashOptional(table.pot, seed);
    return Json::hashOptional(table.blinds, seed);
}

} // namespace quorvel
