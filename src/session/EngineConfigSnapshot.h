#pragma once

#include "common/Json.h"
#include "recognition/types/OCRROIConfig.h"

#include <QString>

#include <optional>

namespace quorvel {

// Everything that decides how the recognition engine is built, condensed so that
// two configurations can be told apart by a hash: the regions, the three card
// models and the eight thresholds. Frame rate, capture width and the strategy
// model do not change the engine and are left out.
struct EngineConfigSnapshot {
    struct Thresholds {
        double iou = 0;
        double center = 0;
        double detP = 0;
        double detB = 0;
        double detPot = 0;
        double textZone = 0;
        double cls = 0;
        double clsBack = 0;
    };

    // A card model slot beyond its hash: whether a model is loaded and the file it
    // came from. Two slots without a hash (a model that could not be hashed, or
    // none) still differ when one holds a model and the other does not, so a
    // removed model never stays in the engine.
    struct ModelSlot {
        bool present = false;
        std::optional<QString> path;
    };

    OCRROIConfig roi;
    std::optional<QString> playerModelHash;
    std::optional<QString> boardModelHash;
    std::optional<QString> classifierModelHash;
    Thresholds thresholds;
    ModelSlot playerModel;
    ModelSlot boardModel;
    ModelSlot classifierModel;

    // {"roi", "playerModelHash", "boardModelHash", "classifierModelHash",
    // "thresholds", "playerModel", "boardModel", "classifierModel"}; absent hashes
    // and paths are left out. Throws JsonError for a threshold that is not finite.
    Json::Value toJson() const;
};

} // namespace quorvel
