#pragma once

#include "recognition/engine/OCREngineFactory.h"

namespace quorvel {

// Builds a VisionOCREngine over a new recognition service holding exactly the
// given regions, models and thresholds. Checks and loads nothing.
class VisionOCREngineFactory final : public OCREngineFactory {
public:
    std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &config, const OCREngineModels &models,
                                                  const OCRThresholds &thresholds) override;
};

} // namespace quorvel
