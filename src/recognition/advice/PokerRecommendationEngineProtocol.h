#pragma once

#include "recognition/advice/PokerRecommendation.h"
#include "recognition/types/RecognitionResult.h"

namespace quorvel {

// An advice engine: a table state and the hero's seat index in, advice out.
// Synchronous, cannot fail, no side effects.
class PokerRecommendationEngineProtocol {
public:
    virtual ~PokerRecommendationEngineProtocol() = default;
    virtual PokerRecommendation recommend(const RecognitionResult &result, int heroIndex) const = 0;
};

} // namespace quorvel
