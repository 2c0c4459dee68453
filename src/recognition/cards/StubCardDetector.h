#pragma once

#include "recognition/cards/CardDetectorProtocol.h"

namespace quorvel {

// A detector that finds nothing: stands in where no model is wanted (tests,
// tools), so a reading runs its model-less path.
class StubCardDetector final : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &image) const override;
};

} // namespace quorvel
