#pragma once

#include "recognition/types/Rect.h"

#include <optional>

namespace quorvel {

// One detector result: a box normalised to the image given to the detector.
struct DetectedRect {
    Rect rect;
    float confidence = 0;
    std::optional<QString> label; // the model's class name, any letter case

    // A NaN confidence is never equal, not even to itself.
    friend bool operator==(const DetectedRect &, const DetectedRect &) = default;
};

} // namespace quorvel
