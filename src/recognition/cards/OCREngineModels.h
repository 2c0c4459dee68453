#pragma once

#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"

#include <memory>

namespace quorvel {

// The optional models a recognition uses; shared, since an engine in use keeps
// its models alive while a newer engine is built from newer ones.
struct OCREngineModels {
    std::shared_ptr<const CardDetectorProtocol> playerDetector;
    std::shared_ptr<const CardDetectorProtocol> boardDetector;
    std::shared_ptr<const CardClassifierProtocol> classifier;
};

} // namespace quorvel
