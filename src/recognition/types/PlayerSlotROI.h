#pragma once

#include "recognition/types/Rect.h"

namespace quorvel {

// The region of one seat: its name, stack, bet and hole cards.
struct PlayerSlotROI {
    Rect area;

    Json::Value toJson() const;
    static PlayerSlotROI fromJson(const Json::Value &value);

    friend bool operator==(const PlayerSlotROI &, const PlayerSlotROI &) = default;
};

} // namespace quorvel
