/*
 * Limits and labels preview heights; a base of 400 pinched by 2.5 gives 1000 and is drawn at 800.
 */
#include "screen/cards/PreviewHeight.h"

#include <cmath>

namespace quorvel::PreviewHeight {

double drawn(double baseHeight, double pinchScale)
{
    double h = baseHeight * pinchScale;
    // NaN fails both comparisons below and would pass through unlimited.
    if (std::isnan(h))
        return kMinimum;
    if (h > kMaximum)
        h = kMaximum;
    if (h < kMinimum)
        h = kMinimum;
    return h;
}

double afterPinch(double baseHeight, double magnification)
{
    return drawn(baseHeight, magnification);
}

int label(double height)
{
    // Converting NaN to int is undefined.
    if (std::isnan(height))
        return 0;
    return static_cast<int>(std::trunc(height));
}

} // namespace quorvel::PreviewHeight
