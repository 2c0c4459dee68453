/*
 * Puts a new service into a new engine on each call. The engine holds the service as const and
 * starts with its own empty cache, so no two engines share readings.
 */
#include "recognition/engine/VisionOCREngineFactory.h"

#include "recognition/engine/VisionOCREngine.h"

namespace quorvel {

std::shared_ptr<RecognitionEngine> VisionOCREngineFactory::makeEngine(const OCRROIConfig &config,
                                                                      const OCREngineModels &models,
                                                                      const OCRThresholds &thresholds)
{
    return std::make_shared<VisionOCREngine>(std::make_shared<const VisionOCRService>(config, models, thresholds));
}

} // namespace quorvel
