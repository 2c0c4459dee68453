#pragma once

#include "recognition/types/OCRROIConfig.h"

#include <optional>

namespace quorvel::PlayerSlotLayout {

// The configuration with exactly `count` player areas: the first `count` kept
// when there are more, default areas (x 0.1, y 0.1 + 0.08 k, 0.3 × 0.07 at list
// position k) appended when there are fewer. None when it already has `count`.
std::optional<OCRROIConfig> adjusted(const OCRROIConfig &config, int count);

} // namespace quorvel::PlayerSlotLayout
