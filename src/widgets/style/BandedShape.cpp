#include "widgets/style/BandedShape.h"

#include <QPainter>
#include <QPaintDevice>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <functional>

namespace quorvel {

namespace {

// Rows where only the straight sides are drawn give at most four spans each
// (a side's edge may fall across two pixels); rows beside the corners give
// more, so they go in smaller bands and one half at a time.
constexpr int kStraightRows = 20;
constexpr int kCornerRows = 4;

// Calls `draw` once per band of rows that `shape` covers, clipped to that band:
// every pixel lies in exactly one band, so it is blended once, as by a single
// call. Bands are whole pixels of the painter's coordinates (widgets paint
// without scaling, only moved by whole pixels); on a high-density screen a
// pixel is several device rows, so bands are fewer pixels high.
void inBands(QPainter &painter, const QRectF &shape, qreal radius, qreal margin,
             const std::function<void()> &draw)
{
    const qreal ratio = painter.device() ? std::max<qreal>(1.0, painter.device()->devicePixelRatioF()) : 1.0;
    const int straightRows = std::max(1, int(kStraightRows / ratio));
    const int cornerRowsPerBand = std::max(1, int(kCornerRows / ratio));
    const QRectF bounds = shape.adjusted(-margin, -margin, margin, margin);
    const int top = int(std::floor(bounds.top()));
    const int bottom = int(std::ceil(bounds.bottom()));
    // Rows touched by a corner (with the pen's half width and a pixel of
    // antialiasing) and the straight rows between them.
    const int straightTop = int(std::ceil(shape.top() + radius + margin)) + 1;
    const int straightBottom = int(std::floor(shape.bottom() - radius - margin)) - 1;
    const int left = int(std::floor(bounds.left()));
    const int right = int(std::ceil(bounds.right()));
    const int middle = (left + right) / 2;
    const auto band = [&](int x0, int y0, int x1, int y1) {
        painter.save();
        painter.setClipRect(QRect(x0, y0, x1 - x0, y1 - y0), Qt::IntersectClip);
        draw();
        painter.restore();
    };
    const auto cornerRows = [&](int from, int to) {
        for (int y = from; y < to; y += cornerRowsPerBand) {
            const int end = std::min(to, y + cornerRowsPerBand);
            band(left, y, middle, end);
            band(middle, y, right, end);
        }
    };
    if (straightBottom - straightTop < straightRows) {
        cornerRows(top, bottom);
        return;
    }
    cornerRows(top, straightTop);
    for (int y = straightTop; y < straightBottom; y += straightRows)
        band(left, y, right, std::min(straightBottom, y + straightRows));
    cornerRows(straightBottom, bottom);
}

QPainterPath rounded(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

void BandedShape::fill(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &brush)
{
    const QPainterPath path = rounded(rect, radius);
    inBands(painter, rect, radius, 1.0, [&] { painter.fillPath(path, brush); });
}

void BandedShape::stroke(QPainter &painter, const QRectF &rect, qreal radius, const QPen &pen)
{
    const QPainterPath path = rounded(rect, radius);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    inBands(painter, rect, radius, pen.widthF() / 2 + 1.0,
            [&] { painter.drawPath(path); });
    painter.restore();
}

} // namespace quorvel
