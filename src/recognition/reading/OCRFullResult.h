#pragma once

#include "recognition/reading/OCRCard.h"
#include "recognition/types/Rect.h"

#include <optional>
#include <vector>

namespace quorvel {

// The service's raw reading of one frame, before the engine names unnamed seats
// and adds its message and notes: a seat's name may still be absent here.
struct OCRFullResult {
    struct Player {
        std::optional<QString> name;
        std::optional<QString> stack;
        std::optional<QString> bet;
        std::vector<OCRCard> cards;
        // Where the bet was read, normalised to the seat's area: a bet two
        // seats read is told to its seat by it (SharedBets).
        std::optional<Rect> betBox;

        friend bool operator==(const Player &, const Player &) = default;
    };

    struct Table {
        std::vector<OCRCard> communityCards;
        std::optional<QString> pot;
        std::optional<QString> blinds;

        friend bool operator==(const Table &, const Table &) = default;
    };

    std::vector<Player> players; // one per configured seat, in seat order
    Table table;

    friend bool operator==(const OCRFullResult &, const OCRFullResult &) = default;
};

} // namespace quorvel
