#pragma once

namespace quorvel::PreviewHeight {

inline constexpr double kMinimum = 240;
inline constexpr double kMaximum = 800;
inline constexpr double kStep = 10;

// The preview area's height for a base height and the pinch in progress (1 when
// none): base × scale, at most 800, then at least 240.
double drawn(double baseHeight, double pinchScale = 1.0);
// The height a pinch ending at `magnification` commits (not rounded to the step).
double afterPinch(double baseHeight, double magnification);
// The slider's label: the height with its fraction dropped.
int label(double height);

} // namespace quorvel::PreviewHeight
