#pragma once

#include "recognition/cards/OCREngineModels.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRThresholds.h"
#include "recognition/engine/RecognitionEngine.h"

#include <memory>

namespace quorvel {

// Builds an engine from regions, models and thresholds; validates and loads nothing.
class OCREngineFactory {
public:
    virtual ~OCREngineFactory() = default;
    virtual std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &config, const OCREngineModels &models,
                                                          const OCRThresholds &thresholds) = 0;
};

} // namespace quorvel
