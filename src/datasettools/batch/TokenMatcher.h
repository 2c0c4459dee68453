#pragma once

#include "recognition/types/DatasetManifest.h"

#include <optional>

namespace quorvel {

// Finds, among a player's own text tokens, the one that stands where a name,
// stack or bet was read in another snapshot: the token overlapping the source
// box most (intersection over union, at least `iouThreshold`), else the token
// whose centre is nearest (at most `centerMaxDist` away). Ties go to the first
// token; both limits are inclusive.
namespace TokenMatcher {

enum class Field { name, stack, bet };

// Intersection over union of two boxes; 0 when they do not overlap.
double overlap(const Rect &a, const Rect &b);
// Distance between the two boxes' centres.
double centerDistance(const Rect &a, const Rect &b);

// The position of the matching token, or none.
std::optional<std::size_t> find(const Rect &source, const std::vector<OCRToken> &tokens, double iouThreshold,
                                double centerMaxDist);

// On a match the player's field takes the token's text and its token position;
// without one the player is left as it was. Returns whether it matched.
bool match(const std::optional<Rect> &source, DatasetManifest::Player &target, Field field, double iouThreshold,
           double centerMaxDist);

} // namespace TokenMatcher

} // namespace quorvel
