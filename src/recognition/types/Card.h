#pragma once

#include "common/Json.h"

#include <QHash>
#include <QString>

#include <vector>

namespace quorvel {

// One card as read: a label such as "Ah" or "Td", "back" for a card seen from
// behind, or the empty text for a card that was found but not named.
struct Card {
    QString raw;

    Json::Value toJson() const;
    static Card fromJson(const Json::Value &value);
    static Json::Value listToJson(const std::vector<Card> &cards);
    static std::vector<Card> listFromJson(const Json::Value &array);

    friend bool operator==(const Card &, const Card &) = default;
};

size_t qHash(const Card &card, size_t seed = 0) noexcept;
// Length first, then each card, so lists that differ only in length hash apart.
size_t qHash(const std::vector<Card> &cards, size_t seed = 0) noexcept;

// Rank A K Q J T 9 … 2 followed by suit s h d c, or "back".
bool isValidCardLabel(const QString &label);

} // namespace quorvel
