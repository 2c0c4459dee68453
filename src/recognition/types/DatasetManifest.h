#pragma once

#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRToken.h"
#include "recognition/types/PlayerHypothesis.h"

#include <QDateTime>

namespace quorvel {

// The JSON manifest of one training snapshot: what recognition read from one
// frame, with the regions it used and, per card, crop file, digest, suggestion
// and confirmed label. Paths are relative to the snapshot's day folder.
struct DatasetManifest {
    struct Size {
        qint64 width = 0;
        qint64 height = 0;
    };

    struct Table {
        std::vector<OCRToken> tokens;
        std::optional<QString> pot;
        std::optional<QString> blinds;
        std::optional<std::vector<Rect>> boardCardsRects;
        std::optional<Rect> potRect;
        std::optional<OptionalStrings> boardCardsLabels;
        std::optional<OptionalStrings> boardCardsCrops;
        std::optional<OptionalStrings> boardCardsHashes;
        std::optional<OptionalStrings> boardCardsSuggested;
    };

    struct Player {
        qint64 index = 0; // from 1, in the order of roi.playerSlots
        Rect area;
        std::vector<OCRToken> tokens;
        PlayerHypothesis hypothesis;
    };

    struct Meta {
        struct Slot {
            std::optional<QString> source; // "ML" or "Heuristic"
            std::optional<QString> modelName;
            std::optional<QString> modelVersion;
            std::optional<QString> modelHash;
        };
        std::optional<Slot> board;
        std::optional<Slot> player;
        std::optional<Slot> classifier;
    };

    std::optional<qint64> version;
    QDateTime timestamp;
    Size frameSize;
    std::optional<QString> presetName;
    OCRROIConfig roi;
    Table table;
    std::vector<Player> players;
    std::optional<Meta> meta;

    // Throws JsonError naming the key of any value that cannot be written or read.
    Json::Value toJson() const;
    static DatasetManifest fromJson(const Json::Value &value);

    // What one snapshot may hold, far past any real table (up to ten seats,
    // a name, a stack, a bet and a few more texts read in each region): a
    // crafted manifest beyond these does not decode, so no screen or tool
    // builds a row or a box per entry of a list 100,000 long. Card boxes:
    // ManifestLists::kMaxCardBoxes.
    static constexpr std::size_t kMaxPlayers = 32;
    // Tokens of the table and of each player: a seat reads a few dozen at
    // most. The Annotator makes a token's cell only once it scrolls into view,
    // so even this many open at once.
    static constexpr std::size_t kMaxTokens = 4096;

    // A snapshot's manifest is kilobytes; one past this is not one.
    static constexpr qint64 kMaxFileBytes = 16 * 1024 * 1024;
    // A regular file of at most kMaxFileBytes.
    static Expected<DatasetManifest> read(const QString &path);
    // Pretty-printed with sorted keys, written atomically; a number that is not
    // finite fails the write and leaves any previous file as it was.
    Expected<void> write(const QString &path) const;
};

} // namespace quorvel
