#pragma once

#include "recognition/types/Rect.h"

#include <optional>
#include <vector>

namespace quorvel {

using OptionalStrings = std::vector<std::optional<QString>>;

// One seat's reading: the parsed texts with the positions of the tokens they
// came from, the card boxes (normalised to the seat's region) and, once crops are
// saved, one entry per card box in each per-card list.
struct PlayerHypothesis {
    std::optional<QString> name;
    std::optional<QString> stack;
    std::optional<QString> bet;
    std::optional<qint64> nameTokenIndex;
    std::optional<qint64> stackTokenIndex;
    std::optional<qint64> betTokenIndex;
    std::vector<Rect> cardsRects;
    std::optional<OptionalStrings> cardsLabels;
    std::optional<OptionalStrings> cardsCrops;
    std::optional<OptionalStrings> cardsHashes;
    std::optional<OptionalStrings> cardsSuggested;

    Json::Value toJson() const;
    static PlayerHypothesis fromJson(const Json::Value &value);

    // Texts compare by canonical equivalence.
    friend bool operator==(const PlayerHypothesis &a, const PlayerHypothesis &b);
};

// Shared by the hypothesis and the manifest's table, which hold the same lists.
namespace ManifestLists {
// Card boxes of one seat or of the board, and the entries of each per-card
// list: a hand holds two to seven cards and a board five, so a manifest past
// this was not written at a table and does not decode.
inline constexpr std::size_t kMaxCardBoxes = 32;

Json::Value rects(const std::vector<Rect> &rects);
// At most kMaxCardBoxes.
std::vector<Rect> rectsFromJson(const Json::Value &array);
// A per-card list of at most kMaxCardBoxes entries.
OptionalStrings cardEntriesFromJson(const Json::Value &array);
void putOptionalStrings(Json::Value &object, const char *key, const std::optional<OptionalStrings> &list);
bool equalOptionalText(const std::optional<QString> &a, const std::optional<QString> &b);
bool equalOptionalStrings(const std::optional<OptionalStrings> &a, const std::optional<OptionalStrings> &b);
} // namespace ManifestLists

} // namespace quorvel
