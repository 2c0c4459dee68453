#pragma once

#include "annotator/VisualizerViewModel.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

class KeyCaptureView;
class ROIOverlay;
struct KeyEvent;

// The Annotator's image area: the picture the active layer works on (the
// selected player's region, or the board's on the board layer), fitted and
// centred, with the manifest's boxes laid over it; a placeholder text without a
// manifest or a picture.
//
// In edit mode the boxes are four region overlay editors (token and card boxes
// over a player's picture, board cards and the pot over the board's); with edit
// mode off they are drawn as plain labelled outlines with the player's name,
// stack and bet tokens marked, and nothing reacts. The canvas has one key
// handler: arrow keys go to the overlay holding the selection (Alt or Ctrl
// resizes), and Alt+Up/Down step through the manifests only while no box is
// selected.
class AnnotatorCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Content { placeholderCentred, placeholderTopLeft, player, board };
    using OverlayKind = VisualizerViewModel::OverlayKind;

    explicit AnnotatorCanvas(VisualizerViewModel &model, QWidget *parent = nullptr);

    // What the canvas shows for the controller's state now.
    Content content() const;
    // The picture's frame inside the canvas, in points (empty for a placeholder).
    QRectF imageFrame() const;
    // The overlay editing one kind of box; shown only in edit mode over its picture.
    ROIOverlay *overlay(OverlayKind kind) const;
    KeyCaptureView *keyView() const { return m_keys; }
    // A key as the canvas's key handler receives it.
    void handleKey(const KeyEvent &key);

    static QColor color(VisualizerViewModel::BoxColor color);

    QSize sizeHint() const override { return QSize(480, 420); }
    QSize minimumSizeHint() const override { return QSize(200, 420); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshOverlay(OverlayKind kind, bool shown, const QRect &frame);
    std::vector<ROIOverlay *> activeOverlays() const;
    void paintReadOnlyPlayer(QPainter &painter, const QRectF &frame) const;
    void paintReadOnlyBoard(QPainter &painter, const QRectF &frame) const;
    const QImage *shownImage() const;

    VisualizerViewModel &m_model;
    KeyCaptureView *m_keys;
    // Drawn in this order: tokens under cards, board cards under the pot.
    ROIOverlay *m_overlays[4];
};

} // namespace quorvel
