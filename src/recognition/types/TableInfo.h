#pragma once

#include "recognition/types/Card.h"

#include <optional>
#include <vector>

namespace quorvel {

// The shared part of the table: board cards, pot and blinds ("small/big") as read.
struct TableInfo {
    std::vector<Card> communityCards;
    std::optional<QString> pot;
    std::optional<QString> blinds;

    Json::Value toJson() const;
    static TableInfo fromJson(const Json::Value &value);

    friend bool operator==(const TableInfo &, const TableInfo &) = default;
};

size_t qHash(const TableInfo &table, size_t seed = 0) noexcept;

} // namespace quorvel
