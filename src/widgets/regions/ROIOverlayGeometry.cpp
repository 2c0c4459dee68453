/*
 * Turns pointer drags, arrow keys and presses into rectangles and hits for a region editor,
 * holding no state: each result depends on the arguments alone. Drags arrive in points and are
 * divided by the overlay size to become normalised shifts. They are then applied to the rectangle
 * as it stood when the drag began, clamped and finally snapped. For drawing and hit testing the
 * path runs the other way, from normalised rectangle to point rectangle, and the handle, label and
 * hit functions work on that result.
 */
#include "widgets/regions/ROIOverlayGeometry.h"

#include <algorithm>
#include <cmath>

namespace quorvel::ROIOverlayGeometry {

namespace {

// Lowered to fit before the far edge, then raised to the near one.
double clampedOrigin(double origin, double size, double lo, double hi)
{
    // std::clamp would not do here, because its bounds would be reversed when the size exceeds the
    // container. With size 1.2 in 0…1 the upper limit is -0.2, and the outer max still gives 0.
    return std::max(lo, std::min(hi - size, origin));
}

double unitClamped(double value)
{
    // Must come before the clamp, which would pass NaN through. Infinity also becomes 0 here, not
    // 1.
    if (!std::isfinite(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

bool usable(QSizeF overlaySize)
{
    // Keeps the divisions in moved() and resized() defined. NaN already fails the comparison with
    // 0, while infinity passes it and needs the isfinite tests.
    return overlaySize.width() > 0 && overlaySize.height() > 0 && std::isfinite(overlaySize.width())
        && std::isfinite(overlaySize.height());
}

} // namespace

Rect snapped(Rect rect, const Rect &container, double threshold)
{
    if (std::abs(rect.x - container.minX()) < threshold)
        rect.x = container.minX();
    // Measured after the left snap, so the right edge wins when both are near. With x 0.005, width
    // 0.99 and threshold 0.02 in 0…1, x goes to 0 and then to 0.01.
    if (std::abs(rect.maxX() - container.maxX()) < threshold)
        rect.x = container.maxX() - rect.width;
    if (std::abs(rect.y - container.minY()) < threshold)
        rect.y = container.minY();
    if (std::abs(rect.maxY() - container.maxY()) < threshold)
        rect.y = container.maxY() - rect.height;
    return rect;
}

Rect moved(const Rect &start, QPointF translation, QSizeF overlaySize, double scale, const Rect &container,
           double snapThreshold)
{
    if (!usable(overlaySize) || !start.isFinite())
        return start;
    // A drag of 50 points on an overlay 500 wide gives 0.1 at scale 1. Both shifts are tested
    // afterwards, since a bad translation or scale can still make them infinite or NaN.
    const double dx = translation.x() / overlaySize.width() * scale;
    const double dy = translation.y() / overlaySize.height() * scale;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return start;
    Rect rect = start;
    // Starting at x 0.85 with width 0.2, a shift of 0.1 asks for 0.95, and the clamp to 0…1 gives
    // 0.8. Snapping follows, so it starts from a position already limited to the container.
    rect.x = clampedOrigin(start.x + dx, start.width, container.minX(), container.maxX());
    rect.y = clampedOrigin(start.y + dy, start.height, container.minY(), container.maxY());
    return snapped(rect, container, snapThreshold);
}

Rect resized(const Rect &start, HandleKind handle, QPointF translation, QSizeF overlaySize, double scale,
             QSizeF minSize, const Rect &container, double snapThreshold)
{
    if (!usable(overlaySize) || !start.isFinite())
        return start;
    const double dx = translation.x() / overlaySize.width() * scale;
    const double dy = translation.y() / overlaySize.height() * scale;
    if (!std::isfinite(dx) || !std::isfinite(dy))
        return start;

    Rect r = start;
    // A corner handle sets one horizontal and one vertical flag, a side handle only one flag, so
    // the four blocks below cover all eight handles.
    const bool movesLeft = handle == HandleKind::topLeft || handle == HandleKind::left || handle == HandleKind::bottomLeft;
    const bool movesRight = handle == HandleKind::topRight || handle == HandleKind::right || handle == HandleKind::bottomRight;
    const bool movesTop = handle == HandleKind::topLeft || handle == HandleKind::top || handle == HandleKind::topRight;
    const bool movesBottom = handle == HandleKind::bottomLeft || handle == HandleKind::bottom || handle == HandleKind::bottomRight;
    if (movesLeft) {
        // Origin and size change by opposite amounts, which holds the right edge still at this
        // stage. From x 0.4 and width 0.2, a shift of 0.3 gives x 0.7 and width -0.1; a minimum of
        // 0.05 then makes the width 0.05.
        r.x += dx;
        r.width -= dx;
    }
    if (movesRight)
        r.width += dx;
    if (movesTop) {
        r.y += dy;
        r.height -= dy;
    }
    if (movesBottom)
        r.height += dy;

    // The origin is left where the drag put it: a left or top edge dragged past
    // the opposite one takes the minimum size from there.
    r.width = std::max(r.width, minSize.width());
    r.height = std::max(r.height, minSize.height());
    // Needs the raised size from above. The origin gives way before the size does: in 0…1, x 0.6
    // with width 0.6 becomes x 0.4 with nothing cut, while width 1.2 goes to x 0 and is then cut
    // to 1.
    r.x = clampedOrigin(r.x, r.width, container.minX(), container.maxX());
    r.y = clampedOrigin(r.y, r.height, container.minY(), container.maxY());
    r.width = std::min(container.maxX() - r.x, r.width);
    r.height = std::min(container.maxY() - r.y, r.height);
    return snapped(r, container, snapThreshold);
}

std::optional<QPointF> nudgeStep(const KeyEvent &key)
{
    // Shift selects the finer step. Since y grows downwards, up is the negative direction below.
    const double step = key.shift ? kFineNudgeStep : kNudgeStep;
    switch (key.code) {
    case KeyEvent::Code::left:
        return QPointF(-step, 0);
    case KeyEvent::Code::right:
        return QPointF(step, 0);
    case KeyEvent::Code::up:
        return QPointF(0, -step);
    case KeyEvent::Code::down:
        return QPointF(0, step);
    case KeyEvent::Code::other:
        break;
    }
    return std::nullopt;
}

// Unlike the drags, a nudge takes its step already normalised and is not snapped; snapping would
// pull back a step away from an edge that is shorter than the threshold.
Rect nudged(const Rect &rect, double dx, double dy, bool resize, QSizeF minSize, const Rect &bounds)
{
    if (!std::isfinite(dx) || !std::isfinite(dy) || !rect.isFinite())
        return rect;
    Rect r = rect;
    if (resize) {
        // The cap comes after the minimum, so the bounds win over minSize: at x 0.97 with minimum
        // 0.05 and a far edge of 1, the width ends at 0.03.
        r.width = std::min(std::max(r.width + dx, minSize.width()), bounds.maxX() - r.x);
        r.height = std::min(std::max(r.height + dy, minSize.height()), bounds.maxY() - r.y);
        return r;
    }
    r.x = clampedOrigin(r.x + dx, r.width, bounds.minX(), bounds.maxX());
    r.y = clampedOrigin(r.y + dy, r.height, bounds.minY(), bounds.maxY());
    return r;
}

Rect clampedToImage(const Rect &rect)
{
    const double x = unitClamped(rect.x);
    const double y = unitClamped(rect.y);
    // Uses the clamped x, so the far edge cannot pass 1. For x 0.8 and width 0.5 the width becomes
    // 0.2; for x 1.5 the origin becomes 1 and the width 0.
    const double width = std::min(unitClamped(rect.width), 1 - x);
    const double height = std::min(unitClamped(rect.height), 1 - y);
    return Rect{x, y, width, height};
}

QRectF pointRect(const Rect &rect, QSizeF overlaySize)
{
    const Rect r = clampedToImage(rect);
    return QRectF(r.x * overlaySize.width(), r.y * overlaySize.height(), r.width * overlaySize.width(),
                  r.height * overlaySize.height());
}

QPointF handleCenter(HandleKind handle, const QRectF &body)
{
    const double midX = body.center().x();
    const double midY = body.center().y();
    switch (handle) {
    case HandleKind::topLeft:
        // QRectF's right() and bottom() are left plus width and top plus height, without the
        // one-pixel offset of QRect, so handles sit exactly on the edges.
        return {body.left(), body.top()};
    case HandleKind::top:
        return {midX, body.top()};
    case HandleKind::topRight:
        return {body.right(), body.top()};
    case HandleKind::left:
        return {body.left(), midY};
    case HandleKind::right:
        return {body.right(), midY};
    case HandleKind::bottomLeft:
        return {body.left(), body.bottom()};
    case HandleKind::bottom:
        return {midX, body.bottom()};
    case HandleKind::bottomRight:
        return {body.right(), body.bottom()};
    }
    return body.center();
}

QRectF handleHitArea(HandleKind handle, const QRectF &body, double handleSize, double hitSlop)
{
    // The slop counts on both sides: size 8 with slop 4 gives a square of 16 centred on the
    // handle.
    const double side = handleSize + 2 * hitSlop;
    const QPointF c = handleCenter(handle, body);
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

QRectF bodyHitArea(const QRectF &body, double hitSlop)
{
    return body.adjusted(-hitSlop, -hitSlop, hitSlop, hitSlop);
}

QRectF labelChipRect(const QRectF &body, QSizeF chip, QSizeF overlaySize, double handleSize,
                     const std::vector<QRectF> &others)
{
    constexpr double gap = 2;
    const QRectF overlay(QPointF(0, 0), overlaySize);
    // Never negative, so the clamp below has ordered bounds. A chip wider than the overlay starts
    // at x 0.
    const double room = std::max(0.0, overlaySize.width() - chip.width());
    const double x = std::clamp(body.left() + handleSize / 2 + gap, 0.0, room);
    const QRectF above(QPointF(x, body.top() - gap - chip.height()), chip);
    const QRectF below(QPointF(x, body.bottom() + gap), chip);
    const QRectF right(QPointF(body.right() + handleSize / 2 + gap, body.top()), chip);
    const QRectF left(QPointF(body.left() - handleSize / 2 - gap - chip.width(), body.top()), chip);
    const auto onOverlay = [&overlay](const QRectF &place) { return overlay.contains(place); };
    const auto free = [&](const QRectF &place) {
        // A rectangle that contains this body is exempt, as its area would otherwise rule out
        // places around a nested body.
        return onOverlay(place) && std::none_of(others.begin(), others.end(), [&](const QRectF &other) {
                   return !other.contains(body) && other.intersects(place);
               });
    };
    // Order is preference. With body top 10 and chip height 16, the place above starts at 10 - 2 -
    // 16 = -8, off the overlay, so the one below is tried next.
    for (const QRectF &place : {above, below, right, left})
        if (free(place))
            return place;
    for (const QRectF &place : {above, below})
        if (onOverlay(place))
            return place;
    // Last resort, inside the body near its top-left corner. For a body starting at 0 with handle
    // size 8, the chip goes to 4 + 2 = 6 on each axis if the overlay has room.
    const double y = std::clamp(body.top() + handleSize / 2 + gap, 0.0, std::max(0.0, overlaySize.height() - chip.height()));
    return QRectF(QPointF(x, y), chip);
}

std::optional<Hit> hitTest(const std::vector<std::optional<QRectF>> &bodies, QPointF point, double handleSize,
                           double hitSlop)
{
    // Handles first, over every item, topmost item first; then bodies the same way.
    for (int i = static_cast<int>(bodies.size()) - 1; i >= 0; --i) {
        // Skipped entries keep their place in the list, so Hit::item is an index into bodies as
        // passed.
        if (!bodies[i])
            continue;
        // Later handles are drawn above earlier ones.
        for (int h = 7; h >= 0; --h) {
            // Index 7 is the last of the eight entries in kHandles; a change to that array must be
            // matched here. On a tiny body the hit squares overlap, and bottomRight is found
            // first.
            if (handleHitArea(kHandles[h], *bodies[i], handleSize, hitSlop).contains(point))
                return Hit{i, kHandles[h]};
        }
    }
    for (int i = static_cast<int>(bodies.size()) - 1; i >= 0; --i) {
        // Reached only when no handle of any item was hit, so a lower item's handle beats the body
        // of an item lying over it.
        if (bodies[i] && bodyHitArea(*bodies[i], hitSlop).contains(point))
            return Hit{i, std::nullopt};
    }
    return std::nullopt;
}

bool isDrag(QPointF translation)
{
    // Straight-line distance, with the limit included: a travel of (6, 8) is exactly 10 and
    // already a drag.
    return std::hypot(translation.x(), translation.y()) >= kDragThreshold;
}

} // namespace quorvel::ROIOverlayGeometry
