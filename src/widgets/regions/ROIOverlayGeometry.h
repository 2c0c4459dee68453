#pragma once

#include "recognition/types/Rect.h"
#include "widgets/regions/KeyEvent.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>
#include <vector>

namespace quorvel {

// The resize handles of an overlay rectangle, in drawing order.
enum class HandleKind { topLeft, top, topRight, left, right, bottomLeft, bottom, bottomRight };

// The maths of the region overlay editor, free of widgets so that the Session
// preview and the Annotator canvas share it and tests can drive it directly.
// Rectangles are normalised to the shown image (0…1, top-left origin); the
// overlay is W × H points and pointer translations arrive in points.
namespace ROIOverlayGeometry {

inline constexpr Rect kUnitRect{0, 0, 1, 1};
// A press that travels this far (in points) is a drag; anything shorter is a click.
inline constexpr double kDragThreshold = 10;
// Arrow-key steps in normalised units: plain and with Shift.
inline constexpr double kNudgeStep = 0.01;
inline constexpr double kFineNudgeStep = 0.0025;

inline constexpr HandleKind kHandles[] = {HandleKind::topLeft,    HandleKind::top,    HandleKind::topRight,
                                          HandleKind::left,       HandleKind::right,  HandleKind::bottomLeft,
                                          HandleKind::bottom,     HandleKind::bottomRight};

// Pulls each edge that lies strictly closer than `threshold` to the matching
// container edge onto it, by shifting the origin: left, right, top, bottom, each
// step seeing the result of the one before. The size never changes.
Rect snapped(Rect rect, const Rect &container, double threshold);

// A move drag: the start rectangle shifted by the translation (points → normalised,
// times `scale`), kept inside the container (a rectangle wider than its container
// sits at the container's left edge), then snapped. The size is the start's.
// A zero-sized overlay or a start that is not finite gives the start back.
Rect moved(const Rect &start, QPointF translation, QSizeF overlaySize, double scale, const Rect &container,
           double snapThreshold);

// A resize drag of one handle: the handle's edges follow the translation, each
// size is raised to `minSize` (the origin stays where the drag put it), the
// origin is kept inside the container, the size is cut to what fits between the
// origin and the container's far edges, and the result is snapped.
Rect resized(const Rect &start, HandleKind handle, QPointF translation, QSizeF overlaySize, double scale,
             QSizeF minSize, const Rect &container, double snapThreshold);

// The (dx, dy) an arrow key asks for; none for any other key.
std::optional<QPointF> nudgeStep(const KeyEvent &key);

// A keyboard step for editors that apply nudges themselves (the Annotator): a
// move keeps the rectangle inside `bounds` with its size; a resize keeps the
// origin, raises each size to `minSize` and caps it so the far edge stays inside
// `bounds` (width at most bounds.maxX − x). A step that is not finite changes nothing.
Rect nudged(const Rect &rect, double dx, double dy, bool resize, QSizeF minSize, const Rect &bounds = kUnitRect);

// The rectangle clamped to the image (non-finite numbers count as 0) before it
// is turned into points: a rectangle read from a file can hold anything.
Rect clampedToImage(const Rect &rect);
// Where a rectangle lies on an overlay of `overlaySize` points, after clamping.
QRectF pointRect(const Rect &rect, QSizeF overlaySize);

QPointF handleCenter(HandleKind handle, const QRectF &body);
// The square a handle answers to: handleSize on each side, grown by hitSlop.
QRectF handleHitArea(HandleKind handle, const QRectF &body, double handleSize, double hitSlop);
QRectF bodyHitArea(const QRectF &body, double hitSlop);

// Where a rectangle's label chip of `chip` size goes on an overlay of
// `overlaySize`, so it never covers what the rectangle frames: above the body's
// top edge (clear of the corner handle of `handleSize`), else below its bottom
// edge, else beside its top edge on the right, then on the left; the first of
// these that lies wholly on the overlay and off every rectangle of `others`
// (the neighbours' bodies; a rectangle holding this one is no neighbour).
// Without such a place: above or below, off the neighbours or not, and inside
// the top-left corner only when the body leaves room neither above nor below.
QRectF labelChipRect(const QRectF &body, QSizeF chip, QSizeF overlaySize, double handleSize,
                     const std::vector<QRectF> &others = {});

// What a press at `point` reaches among rectangles drawn in list order (absent
// rectangles are skipped): handles win over bodies, later items over earlier ones.
struct Hit {
    int item = -1;
    std::optional<HandleKind> handle; // none: the body

    friend bool operator==(const Hit &, const Hit &) = default;
};
std::optional<Hit> hitTest(const std::vector<std::optional<QRectF>> &bodies, QPointF point, double handleSize,
                           double hitSlop);

// Whether a press that has travelled `translation` points has become a drag.
bool isDrag(QPointF translation);

} // namespace ROIOverlayGeometry

} // namespace quorvel
