#pragma once

#include "recognition/types/Card.h"

#include <optional>
#include <vector>

namespace quorvel {

// One seat as read. Amounts stay the text that was read.
struct PlayerInfo {
    QString name;
    std::optional<QString> stack;
    std::optional<QString> bet;
    std::vector<Card> cards;

    // The identity lists key rows by. Unnamed seats all read "Player" and so
    // share it: never use it to tell seats apart.
    const QString &id() const { return name; }

    Json::Value toJson() const;
    static PlayerInfo fromJson(const Json::Value &value);

    friend bool operator==(const PlayerInfo &, const PlayerInfo &) = default;
};

size_t qHash(const PlayerInfo &player, size_t seed = 0) noexcept;

} // namespace quorvel
