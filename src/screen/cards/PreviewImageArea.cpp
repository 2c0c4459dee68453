/*
 * Paints an image centred and scaled to fit, keeps an overlay widget exactly over it, and turns
 * native zoom gestures into pinch signals. The painting and the overlay both take their place from
 * imageRect, so they agree at any size. A pinch only reports its total scale; this widget does not
 * change its own height.
 */
#include "screen/cards/PreviewImageArea.h"

#include "widgets/style/AppStyle.h"

#include <QNativeGestureEvent>
#include <QPainter>

#include <cmath>

namespace quorvel {

PreviewImageArea::PreviewImageArea(QWidget *parent) : QWidget(parent), m_overlayHost(new QWidget(this))
{
    setObjectName(QStringLiteral("previewArea"));
    m_overlayHost->setObjectName(QStringLiteral("previewOverlayHost"));
    m_overlayHost->setAttribute(Qt::WA_TranslucentBackground);
    m_overlayHost->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void PreviewImageArea::setImage(const QImage &image)
{
    const bool sizeChanged = image.size() != m_image.size();
    m_image = image;
    // placeOverlay reads m_image, so the new image must already be stored. An image of the same
    // size leaves the overlay where it is.
    if (sizeChanged)
        placeOverlay();
    update();
}

QRectF PreviewImageArea::fittedRect(const QSizeF &imageSize, const QSizeF &areaSize)
{
    // Empty sizes return early, which also keeps the divisions below away from zero.
    if (imageSize.isEmpty() || areaSize.isEmpty())
        return QRectF();
    // The smaller ratio makes both sides fit: 1600 × 900 in 800 × 600 gives 0.5, so 800 × 450
    // placed at (0, 75).
    const double scale = std::min(areaSize.width() / imageSize.width(), areaSize.height() / imageSize.height());
    const QSizeF shown = imageSize * scale;
    return QRectF(QPointF((areaSize.width() - shown.width()) / 2, (areaSize.height() - shown.height()) / 2), shown);
}

QRectF PreviewImageArea::imageRect() const
{
    return m_image.isNull() ? QRectF() : fittedRect(QSizeF(m_image.size()), QSizeF(size()));
}

void PreviewImageArea::placeOverlay()
{
    const QRectF shown = imageRect();
    m_overlayHost->setVisible(!shown.isEmpty());
    // Widgets need whole pixels, so the rectangle is rounded outwards and still covers the whole
    // image.
    if (!shown.isEmpty())
        m_overlayHost->setGeometry(shown.toAlignedRect());
}

void PreviewImageArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeOverlay();
}

bool PreviewImageArea::event(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            m_pinch = 1.0;
            m_pinching = false;
            return true;
        case Qt::ZoomNativeGesture:
            // The value is the change since the last event; the total is their product.
            m_pinch *= 1.0 + gesture->value();
            // Only the start has this threshold: steps of 0.005 and 0.006 give 1.005, which is
            // held back, then about 1.011, which starts the pinch. After that, values near 1 are
            // reported too.
            if (!m_pinching && std::abs(m_pinch - 1.0) < 0.01)
                return true; // too small a change to start a pinch
            m_pinching = true;
            emit pinchChanged(m_pinch);
            return true;
        case Qt::EndNativeGesture:
            // A gesture that never passed the threshold ends without a signal.
            if (m_pinching)
                emit pinchEnded(m_pinch);
            m_pinching = false;
            m_pinch = 1.0;
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void PreviewImageArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppStyle::gray(0.1));
    if (m_image.isNull()) {
        painter.setPen(AppStyle::secondary());
        painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("No preview"));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(imageRect(), m_image);
}

} // namespace quorvel
