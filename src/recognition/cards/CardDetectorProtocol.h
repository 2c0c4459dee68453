#pragma once

#include "recognition/types/DetectedRect.h"

#include <QImage>

#include <vector>

namespace quorvel {

// Boxes objects (cards, text zones, the pot) in an image. Never fails: any
// trouble gives an empty list. Implementations are safe to call from any thread.
class CardDetectorProtocol {
public:
    virtual ~CardDetectorProtocol() = default;
    virtual std::vector<DetectedRect> detect(const QImage &image) const = 0;
};

} // namespace quorvel
