#pragma once

#include <QImage>
#include <QWidget>

#include <optional>

namespace quorvel {

class VisualizerViewModel;

// The Annotator's image area: the picture the active layer works on (the
// selected player's region, or the board's on the board layer), fitted and
// centred, with the manifest's boxes laid over it; a placeholder text without
// a manifest or a picture.
class AnnotatorCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Content { placeholderCentred, placeholderTopLeft, player, board };

    explicit AnnotatorCanvas(VisualizerViewModel &model, QWidget *parent = nullptr);

    // What the canvas shows for the controller's state now.
    Content content() const;
    // The picture's frame inside the canvas, in points (empty for a placeholder).
    QRectF imageFrame() const;

    QSize sizeHint() const override { return QSize(480, 420); }
    QSize minimumSizeHint() const override { return QSize(200, 420); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const QImage *shownImage() const;

    VisualizerViewModel &m_model;
};

} // namespace quorvel
