#pragma once

#include "widgets/regions/KeyEvent.h"
#include "widgets/regions/ROIOverlayGeometry.h"
#include "session/ROIItem.h"

#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QFontMetricsF;

namespace quorvel {

class KeyCaptureView;


// The editor of labelled rectangles laid exactly over a shown image: click to
// select, drag a body to move, drag one of eight handles to resize, arrow keys
// to nudge the selection. It owns no data: rectangles are read and written
// through the items' accessors, selection belongs to the caller, and nudges are
// handed back to the caller. The caller rebuilds the item list whenever its
// state changes; a drag in progress survives that (it follows the item by id).
//
// Keys come from a KeyCaptureView: by default the overlay has its own as its
// background; on a canvas that stacks several overlays the canvas owns the one
// key view and hands each key to dispatchKey.
class ROIOverlay : public QWidget {
    Q_OBJECT
public:
    using ROIItem = quorvel::ROIItem;
    // (dx, dy, option held); absent disables the keyboard.
    using NudgeHandler = std::function<void(double dx, double dy, bool option)>;

    // Sizes and thresholds chosen by each caller.
    struct Parameters {
        QSizeF minSize{0.02, 0.02};  // normalised
        double handleSize = 18;      // points, diameter
        double hitSlop = 14;         // points
        double snapThreshold = 0.006; // normalised
        double moveScale = 1;
        double resizeScale = 1;
    };

    enum class KeyboardSource { ownView, canvas };

    // Past this many boxes only the selected one is drawn with its label and
    // handles; the others are outlines. Hundreds of boxes (a seat's tokens read
    // from noise) make chips and handles an unreadable heap that takes the
    // window a fifth of a second to draw.
    static constexpr std::size_t kDetailedItems = 100;

    explicit ROIOverlay(Parameters parameters, KeyboardSource keyboard = KeyboardSource::ownView,
                        QWidget *parent = nullptr);

    const Parameters &parameters() const { return m_parameters; }
    // `repaint` off when the caller knows the new items look like the old ones
    // (same rectangles, labels, colours and selection): only the bindings change.
    void setItems(std::vector<ROIItem> items, bool repaint = true);
    const std::vector<ROIItem> &items() const { return m_items; }
    void setOnNudgeSelected(NudgeHandler handler) { m_onNudge = std::move(handler); }

    // The arrow-key step of a key when an item of the current list is selected:
    // reported to the nudge handler. Returns whether the overlay holds a selection
    // (so a canvas knows the key was this overlay's).
    bool nudgeSelected(const KeyEvent &key);
    bool hasSelection() const;
    // Hands a key to the topmost overlay (the last in the list) that holds a
    // selection; nothing when none does.
    static void dispatchKey(const std::vector<ROIOverlay *> &overlays, const KeyEvent &key);

    // Null when the keys come from the canvas.
    KeyCaptureView *keyCaptureView() const { return m_keyView; }

    // The drag in progress: the dragged item's rectangle when it began.
    const std::optional<Rect> &moveStartRect() const { return m_moveStart; }
    const std::optional<Rect> &resizeStartRect() const { return m_resizeStart; }
    bool isDragging() const { return m_dragging; }
    // The item under the pointer (its body or a handle), empty when none: it
    // shows its handles as the selected item does.
    const QString &hoveredItemId() const { return m_hoveredId; }
    // Ends a drag without a further write (the pointer was taken away).
    void cancelDrag();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void leaveEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    struct Press {
        QPointF point;
        QString itemId;
        std::optional<HandleKind> handle;
    };

    std::vector<std::optional<QRectF>> bodies() const;
    const ROIItem *itemById(const QString &id) const;
    void applyDrag(QPointF translation);
    void updateHover(QPointF point);
    void setHovered(const QString &id);
    // `detailed` adds the label chip and the handles to the box; the chip keeps
    // off the other `bodies`.
    void paintItem(QPainter &painter, const QFontMetricsF &metrics, const ROIItem &item, const QRectF &body,
                   const std::vector<QRectF> &bodies, bool detailed) const;

    Parameters m_parameters;
    std::vector<ROIItem> m_items;
    NudgeHandler m_onNudge;
    KeyCaptureView *m_keyView = nullptr;

    std::optional<Press> m_press;
    bool m_dragging = false;
    std::optional<Rect> m_moveStart;
    std::optional<Rect> m_resizeStart;
    QString m_hoveredId;
};

} // namespace quorvel
