/*
 * Answers any image, null included, with no label and zero confidence.
 */
#include "recognition/cards/StubCardClassifier.h"

namespace quorvel {

CardClassification StubCardClassifier::classify(const QImage &) const { return CardClassification{std::nullopt, 0}; }

} // namespace quorvel
