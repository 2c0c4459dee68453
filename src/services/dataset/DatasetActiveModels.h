#pragma once

#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/cards/OCREngineModels.h"

#include <memory>

namespace quorvel {

// The custom models loaded when a snapshot is saved. The analysis gets them only
// when the snapshot is taken with models switched on; the classifier names every
// saved card crop either way.
struct DatasetActiveModels {
    std::shared_ptr<const CardDetectorProtocol> playerDetector;
    std::shared_ptr<const CardDetectorProtocol> boardDetector;
    std::shared_ptr<const CardClassifierProtocol> classifier;

    OCREngineModels engineModels() const { return {playerDetector, boardDetector, classifier}; }
};

} // namespace quorvel
