/*
 * Turns mouse and key input into calls to the items' callbacks and paints the rectangles those
 * items report. A press hit-tests the bodies and remembers an item id and perhaps a handle; moves
 * beyond the drag threshold compute a new rectangle from the one read when the drag began and
 * write it; a release without a drag selects. The press, the drag flag and the two start
 * rectangles form one gesture, which cancelDrag clears as a whole. Items are followed by id
 * because a callback may replace the list in the middle of a gesture.
 */
#include "widgets/regions/ROIOverlay.h"

#include "widgets/regions/KeyCaptureView.h"
#include "widgets/style/AppStyle.h"

#include <QFontMetricsF>
#include <QHideEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace quorvel {

namespace {

QColor faded(QColor color, double opacity)
{
    // Scales the colour's own alpha instead of replacing it: 0.5 faded by 0.1 becomes 0.05.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

Qt::CursorShape cursorFor(std::optional<HandleKind> handle)
{
    // A hit without a handle is on a body, which a drag would move.
    if (!handle)
        return Qt::SizeAllCursor;
    switch (*handle) {
    case HandleKind::topLeft:
    case HandleKind::bottomRight:
        return Qt::SizeFDiagCursor;
    case HandleKind::topRight:
    case HandleKind::bottomLeft:
        return Qt::SizeBDiagCursor;
    case HandleKind::left:
    case HandleKind::right:
        return Qt::SizeHorCursor;
    case HandleKind::top:
    case HandleKind::bottom:
        return Qt::SizeVerCursor;
    }
    return Qt::ArrowCursor;
}

} // namespace

ROIOverlay::ROIOverlay(Parameters parameters, KeyboardSource keyboard, QWidget *parent)
    : QWidget(parent),
      m_parameters(parameters)
{
    setObjectName(QStringLiteral("roiOverlay"));
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt sends moves only while a button is held, and hovering would show
    // neither handles nor cursors.
    setMouseTracking(true);
    if (keyboard == KeyboardSource::ownView) {
        m_keyView = new KeyCaptureView(this);
        m_keyView->setGeometry(rect());
        m_keyView->lower();
        m_keyView->setOnKey([this](const KeyEvent &key) { nudgeSelected(key); });
        // Focus given to the overlay goes to the key view, which is where keys are handled.
        setFocusProxy(m_keyView);
    }
}

void ROIOverlay::setItems(std::vector<ROIItem> items, bool repaint)
{
    // The press and the hovered id stay as they are; an id missing from the new list simply
    // matches nothing.
    m_items = std::move(items);
    if (repaint)
        update();
}

bool ROIOverlay::hasSelection() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const ROIItem &item) { return item.isSelected; });
}

bool ROIOverlay::nudgeSelected(const KeyEvent &key)
{
    if (!hasSelection())
        return false;
    const std::optional<QPointF> step = ROIOverlayGeometry::nudgeStep(key);
    if (step && m_onNudge) {
        // The handler may rebuild this overlay's items; hold our own copy.
        const NudgeHandler handler = m_onNudge;
        handler(step->x(), step->y(), key.option);
    }
    // True even when the key has no step or no handler is set, so dispatchKey does not offer it to
    // an overlay further down.
    return true;
}

void ROIOverlay::dispatchKey(const std::vector<ROIOverlay *> &overlays, const KeyEvent &key)
{
    // Goes from last to first: if the first two of three overlays hold a selection, the second
    // gets the key. Null entries are skipped.
    for (auto it = overlays.rbegin(); it != overlays.rend(); ++it) {
        if (*it && (*it)->nudgeSelected(key))
            return;
    }
}

// Gives one entry per item in list order, so an index into the result also fits m_items. An item
// without a rectangle keeps an empty entry, as leaving it out would shift the ones after it.
std::vector<std::optional<QRectF>> ROIOverlay::bodies() const
{
    std::vector<std::optional<QRectF>> out;
    out.reserve(m_items.size());
    const QSizeF size = this->size();
    for (const ROIItem &item : m_items) {
        const std::optional<Rect> rect = item.readRect ? item.readRect() : std::nullopt;
        if (rect)
            out.emplace_back(ROIOverlayGeometry::pointRect(*rect, size));
        else
            out.emplace_back(std::nullopt);
    }
    return out;
}

const ROIOverlay::ROIItem *ROIOverlay::itemById(const QString &id) const
{
    for (const ROIItem &item : m_items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

void ROIOverlay::cancelDrag()
{
    m_press.reset();
    m_dragging = false;
    // A start rectangle left behind would be taken as the origin of the next drag, even one on
    // another item.
    m_moveStart.reset();
    m_resizeStart.reset();
}

void ROIOverlay::mousePressEvent(QMouseEvent *event)
{
    // Done before the early returns, so a press on empty space or with another button also brings
    // the keyboard here.
    if (m_keyView)
        m_keyView->takeFocusUnlessTyping();
    // A further press during a gesture is turned away, so the first one keeps its item and origin.
    if (event->button() != Qt::LeftButton || m_press) {
        event->ignore();
        return;
    }
    const std::optional<ROIOverlayGeometry::Hit> hit = ROIOverlayGeometry::hitTest(
        bodies(), event->position(), m_parameters.handleSize, m_parameters.hitSlop);
    if (!hit) {
        event->ignore();
        return;
    }
    m_press = Press{event->position(), m_items[static_cast<std::size_t>(hit->item)].id, hit->handle};
    m_dragging = false;
    event->accept();
}

void ROIOverlay::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_press) {
        updateHover(event->position());
        return;
    }
    // Measured from the press, not from the previous move: a pointer going from 100 to 110 and
    // then 130 gives 10 and then 30, each applied to the start rectangle. Snapping or limiting in
    // one step therefore does not add up over the drag.
    const QPointF translation = event->position() - m_press->point;
    // The threshold counts only until the drag starts; after that, small offsets are applied too,
    // so the item can be brought back to its origin.
    if (!m_dragging && !ROIOverlayGeometry::isDrag(translation))
        return;
    m_dragging = true;
    applyDrag(translation);
}

void ROIOverlay::applyDrag(QPointF translation)
{
    const ROIItem *item = itemById(m_press->itemId);
    // An item that is gone or cannot be read or written leaves the drag without effect, yet
    // m_dragging stays set, so the release will not select.
    if (!item || !item->readRect || !item->writeRect)
        return;
    const bool resizing = m_press->handle.has_value();
    std::optional<Rect> &start = resizing ? m_resizeStart : m_moveStart;
    // Read once, on the first move of the drag; later moves reuse it.
    if (!start) {
        start = item->readRect();
        if (!start)
            return; // the region is gone
    }
    const Rect container = item->containerRect.value_or(ROIOverlayGeometry::kUnitRect);
    const Rect next = resizing
        ? ROIOverlayGeometry::resized(*start, *m_press->handle, translation, size(), m_parameters.resizeScale,
                                      m_parameters.minSize, container, m_parameters.snapThreshold)
        : ROIOverlayGeometry::moved(*start, translation, size(), m_parameters.moveScale, container,
                                    m_parameters.snapThreshold);
    // The write may hand this overlay a new item list: call a copy.
    const auto write = item->writeRect;
    write(next);
    // Rectangles are read while painting, so the written one shows only after a repaint.
    update();
}

void ROIOverlay::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_press || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // Copied out because cancelDrag clears both. Resetting first means that select() runs with no
    // gesture open, whatever it does to this overlay.
    const Press press = *m_press;
    const bool dragged = m_dragging;
    cancelDrag();
    event->accept();
    if (dragged || press.handle)
        return; // a click on a handle does nothing, not even select
    if (const ROIItem *item = itemById(press.itemId); item && item->onSelect) {
        const auto select = item->onSelect;
        select();
    }
}

bool ROIOverlay::event(QEvent *event)
{
    // The pointer was taken away mid-drag (a popup, the window losing it): the
    // drag ends where it last wrote.
    if (event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate)
        cancelDrag();
    return QWidget::event(event);
}

void ROIOverlay::leaveEvent(QEvent *event)
{
    // During a press the hovered item is kept, so its handles do not vanish when the drag leaves
    // the overlay.
    if (!m_press)
        setHovered(QString());
    QWidget::leaveEvent(event);
}

void ROIOverlay::hideEvent(QHideEvent *event)
{
    // A release may not reach a hidden overlay, and the gesture would still be open when it is
    // shown again.
    cancelDrag();
    setHovered(QString());
    QWidget::hideEvent(event);
}

void ROIOverlay::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The key view is in no layout, so its size has to be set by hand.
    if (m_keyView)
        m_keyView->setGeometry(rect());
}

void ROIOverlay::updateHover(QPointF point)
{
    const std::optional<ROIOverlayGeometry::Hit> hit =
        ROIOverlayGeometry::hitTest(bodies(), point, m_parameters.handleSize, m_parameters.hitSlop);
    if (hit)
        setCursor(cursorFor(hit->handle));
    else
        unsetCursor();
    setHovered(hit ? m_items[static_cast<std::size_t>(hit->item)].id : QString());
}

void ROIOverlay::setHovered(const QString &id)
{
    // Moving about within one item keeps the id the same and costs no repaint. An empty id means
    // that nothing is hovered.
    if (id == m_hoveredId)
        return;
    m_hoveredId = id;
    update();
}

void ROIOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const std::vector<std::optional<QRectF>> rects = bodies();
    // One font and one measurer for every chip of the frame.
    const QFont font = AppStyle::caption2();
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    // With 100 items all are drawn in detail; with 101 only selected ones are.
    const bool detailed = m_items.size() <= kDetailedItems;
    std::vector<QRectF> shown;
    for (const std::optional<QRectF> &rect : rects)
        if (rect)
            shown.push_back(*rect);
    // Later items are painted over earlier ones. The index is shared with rects, which keeps its
    // gaps, while shown holds just the rectangles a chip has to avoid.
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        if (rects[i])
            paintItem(painter, metrics, m_items[i], *rects[i], shown, detailed || m_items[i].isSelected);
    }
}

void ROIOverlay::paintItem(QPainter &painter, const QFontMetricsF &metrics, const ROIItem &item,
                           const QRectF &body, const std::vector<QRectF> &bodies, bool detailed) const
{
    const bool selected = item.isSelected;

    // Body: a faint fill, then the outline on top.
    painter.setPen(Qt::NoPen);
    painter.setBrush(faded(item.color, selected ? 0.1 : 0.04));
    painter.drawRect(body);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(selected ? item.color : faded(item.color, 0.35), selected ? 3 : 1));
    painter.drawRect(body);
    if (!detailed)
        return;

    // The chip sits outside the body and off its neighbours, so the values
    // they frame stay readable. (The body itself is among `bodies`; it holds
    // itself, so it never counts as a neighbour.)
    const QSizeF chipSize(metrics.horizontalAdvance(item.label) + 6, metrics.height() + 6);
    // The 6 added to the label's size leaves 3 on each side once the text is centred.
    const QRectF chip = ROIOverlayGeometry::labelChipRect(body, chipSize, size(), m_parameters.handleSize, bodies);
    QColor material = palette().color(QPalette::Window);
    material.setAlphaF(0.72f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(material);
    painter.drawRoundedRect(chip, 3, 3);
    painter.setPen(selected ? AppStyle::primary() : AppStyle::secondary());
    painter.drawText(chip, Qt::AlignCenter, item.label);

    // Handles only where the user is about to edit: the selected item and the
    // one under the pointer (the others still answer a press, and the pointer
    // over them shows theirs first). Handles on every box hid what they frame.
    if (!selected && item.id != m_hoveredId)
        return;
    // The painter serves the whole frame, so without save and restore this opacity would carry
    // over to the next item.
    painter.save();
    painter.setOpacity(selected ? 1.0 : 0.85);
    painter.setPen(Qt::NoPen);
    // For a hovered item both factors apply: 0.3 × 0.85 leaves about a quarter of the colour's
    // alpha.
    painter.setBrush(selected ? item.color : faded(item.color, 0.3));
    const double r = m_parameters.handleSize / 2;
    for (HandleKind handle : ROIOverlayGeometry::kHandles)
        painter.drawEllipse(ROIOverlayGeometry::handleCenter(handle, body), r, r);
    painter.restore();
}

} // namespace quorvel
