/*
 * Returns an empty box list for any image, without looking at it.
 */
#include "recognition/cards/StubCardDetector.h"

namespace quorvel {

std::vector<DetectedRect> StubCardDetector::detect(const QImage &) const { return {}; }

} // namespace quorvel
