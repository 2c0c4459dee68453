/*
 * Holds an optional image and a side length and paints from these two. The setters return early
 * when nothing changes, so a repeated refresh costs no repaint and no new layout.
 */
#include "annotator/views/inspector/CardThumbnail.h"

#include "widgets/style/AppStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

CardThumbnail::CardThumbnail(QColor accent, QWidget *parent)
    : QWidget(parent),
      m_accent(accent)
{
    setObjectName(QStringLiteral("cardThumbnail"));
    setFixedSize(m_side, m_side);
}

// Two missing pictures count as equal; two present ones are compared by their content, not by
// whether they share data.
void CardThumbnail::setPicture(std::optional<QImage> picture)
{
    // The inspector hands a new cut at every refresh; most are the same pixels.
    if (picture.has_value() == m_picture.has_value() && (!picture || *picture == *m_picture))
        return;
    m_picture = std::move(picture);
    update();
}

void CardThumbnail::setSide(int side)
{
    side = std::max(1, side);
    if (side == m_side)
        return;
    m_side = side;
    setFixedSize(side, side);
}

void CardThumbnail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF square(0, 0, m_side, m_side);
    QPainterPath rounded;
    // The half-point inset keeps the 1-point outline inside the square: at side 64 the path runs
    // from 0.5 to 63.5, so the stroke covers 0 to 1 and 63 to 64.
    rounded.addRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setClipPath(rounded);
    if (!m_picture) {
        painter.fillRect(square, AppStyle::gray(0.08));
        painter.setPen(AppStyle::secondary());
        painter.drawText(square, Qt::AlignCenter, QStringLiteral("\u2014"));
        return;
    }
    painter.drawImage(square, *m_picture);
    // Clipped to its own path, the outline would lose its outer half.
    painter.setClipping(false);
    QColor outline = m_accent;
    outline.setAlphaF(0.5f);
    painter.setPen(QPen(outline, 1));
    painter.drawPath(rounded);
}

} // namespace quorvel
