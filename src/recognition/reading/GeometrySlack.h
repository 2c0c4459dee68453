#pragma once

namespace quorvel {

// Normalised coordinates are sums and differences of doubles: comparisons of
// them against a limit allow this much, so a box exactly at the limit passes.
inline constexpr double kSlack = 1e-9;

} // namespace quorvel
