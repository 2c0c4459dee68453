#pragma once

#include <QBrush>
#include <QPen>
#include <QRectF>

class QPainter;

namespace quorvel {

// Rounded rectangles drawn a few rows at a time, with the same pixels as one
// QPainter call. Qt's raster engine hands any single fill of 96 spans or more
// (a span is about a row of one edge) to the global thread pool and blocks the
// GUI thread until the pool's threads have run it; a card's outline in one call
// is hundreds of spans. Waking those threads was a third of what painting the
// Session screen cost, and on a busy machine the GUI thread also waits for them
// to get a core. In bands, every fill stays on the painting thread.
class BandedShape {
public:
    static void fill(QPainter &painter, const QRectF &rect, qreal radius, const QBrush &brush);
    static void stroke(QPainter &painter, const QRectF &rect, qreal radius, const QPen &pen);
};

} // namespace quorvel
