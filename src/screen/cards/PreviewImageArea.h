#pragma once

#include <QImage>
#include <QWidget>

namespace quorvel {

// The preview card's picture area: a pale gray field with the latest frame
// scaled to fit (aspect kept, centred) or "No preview", and an overlay layer
// that always covers exactly the shown picture, for the region editor.
// Trackpad pinches (zoom gestures) are reported so the card can resize it.
class PreviewImageArea : public QWidget {
    Q_OBJECT
public:
    explicit PreviewImageArea(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    const QImage &image() const { return m_image; }
    // The layer laid over the shown picture; the region overlay goes in it.
    QWidget *overlayHost() const { return m_overlayHost; }
    // Where the picture is drawn, in this widget's coordinates (empty without one).
    QRectF imageRect() const;
    // The fitted rectangle of an image of `imageSize` in an area of `areaSize`.
    static QRectF fittedRect(const QSizeF &imageSize, const QSizeF &areaSize);

signals:
    // A pinch started, changed (total magnification, 1 = unchanged) or ended.
    void pinchChanged(double magnification);
    void pinchEnded(double magnification);

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeOverlay();

    QImage m_image;
    QWidget *m_overlayHost;
    double m_pinch = 1.0;
    bool m_pinching = false;
};

} // namespace quorvel
