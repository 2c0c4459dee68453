#pragma once

#include "recognition/OCREngineModels.h"
#include "recognition/OCRROIConfig.h"
#include "recognition/OCRThresholds.h"
#include "recognition/RecognitionEngine.h"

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
