#include "recognition/reading/CardEdgeFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace quorvel {

namespace {

// How far apart two pixels' colours are that lie on two sides of an edge: the
// felt beside a card's face, a face beside its outline or the card beneath.
constexpr int kEdgeContrast = 90;
// How far from the box's side the card's side is looked for, in box heights.
constexpr double kReach = 0.2;
// How much of a side's middle an edge runs along to be the card's side.
constexpr double kMinRun = 0.7;

int colourDistance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// Of the columns (or rows) from…to of the picture, the one where an edge runs
// along the most of the rows (or columns) first…last, when it runs along kMinRun
// of them or more; the nearer to `near` of equally long ones. Absent when none
// does.
std::optional<int> edgeLine(const QImage &image, bool columns, int from, int to, int first, int last, double near)
{
    const auto pixel = [&](int line, int along) {
        return columns ? image.pixel(line, along) : image.pixel(along, line);
    };
    std::optional<int> best;
    int bestRun = 0;
    for (int line = from; line <= to; ++line) {
        int run = 0;
        for (int along = first; along <= last; ++along)
            run += colourDistance(pixel(line - 1, along), pixel(line + 1, along)) >= kEdgeContrast;
        if (run > bestRun || (run == bestRun && best && std::abs(line - near) < std::abs(*best - near))) {
            bestRun = run;
            best = line;
        }
    }
    if (bestRun < kMinRun * (last - first + 1))
        return std::nullopt;
    return best;
}

} // namespace

Rect CardEdgeFit::fitted(const QImage &region, const Rect &box)
{
    if (region.isNull() || !box.isFinite() || !(box.width > 0) || !(box.height > 0))
        return box;
    const QImage image = region.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    const double left = box.x * width, right = box.maxX() * width;
    const double top = box.y * height, bottom = box.maxY() * height;
    const double reach = kReach * (bottom - top);
    // The middle of each side: a card's corners are rounded, and the box's
    // other sides may lie a little off the card's.
    const int firstRow = std::max(0, int(std::lround(top + 0.1 * (bottom - top))));
    const int lastRow = std::min(height - 1, int(std::lround(bottom - 0.1 * (bottom - top))));
    const int firstColumn = std::max(0, int(std::lround(left + 0.1 * (right - left))));
    const int lastColumn = std::min(width - 1, int(std::lround(right - 0.1 * (right - left))));
    double fittedLeft = left, fittedRight = right, fittedTop = top;
    if (lastRow - firstRow >= 3) {
        // A side's line is the pixel its colour changes across; the box takes
        // that pixel in.
        const int leftFrom = std::max(1, int(std::floor(left - reach)));
        const int leftTo = std::min({width - 2, int(std::ceil(left + reach)), int(std::floor(right)) - 2});
        if (const std::optional<int> x = edgeLine(image, true, leftFrom, leftTo, firstRow, lastRow, left))
            fittedLeft = *x;
        const int rightFrom = std::max({1, int(std::floor(right - reach)), int(std::ceil(left)) + 2});
        const int rightTo = std::min(width - 2, int(std::ceil(right + reach)));
        if (const std::optional<int> x = edgeLine(image, true, rightFrom, rightTo, firstRow, lastRow, right))
            fittedRight = *x + 1;
    }
    if (lastColumn - firstColumn >= 3) {
        const int topFrom = std::max(1, int(std::floor(top - reach)));
        const int topTo = std::min({height - 2, int(std::ceil(top + reach)), int(std::floor(bottom)) - 2});
        if (const std::optional<int> y = edgeLine(image, false, topFrom, topTo, firstColumn, lastColumn, top))
            fittedTop = *y;
    }
    if (!(fittedRight - fittedLeft > 2) || !(bottom - fittedTop > 2))
        return box;
    return Rect{fittedLeft / width, fittedTop / height, (fittedRight - fittedLeft) / width,
                (bottom - fittedTop) / height};
}

} // namespace quorvel
