#pragma once

#include "recognition/cards/CardClassifierProtocol.h"

namespace quorvel {

// A classifier that names nothing: every card it is asked about reads as unread.
class StubCardClassifier final : public CardClassifierProtocol {
public:
    CardClassification classify(const QImage &image) const override;
};

} // namespace quorvel
