/*
 * Paints a rounded plate and lets QLabel draw its text on top. The padding is the label's contents
 * margins, so it counts in the size hint, which the fixed size policy makes the actual size.
 */
#include "widgets/controls/PillLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

PillLabel::PillLabel(const QString &text, const QColor &textColor, const QColor &fill, int padX, int padY,
                     QWidget *parent)
    : QLabel(text, parent), m_fill(fill)
{
    setTextFormat(Qt::PlainText);
    setContentsMargins(padX, padY, padX, padY);
    QPalette p = palette();
    p.setColor(QPalette::WindowText, textColor);
    setPalette(p);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PillLabel::paintEvent(QPaintEvent *event)
{
    {
        // This painter must end before QLabel opens its own on the same widget, hence the inner
        // scope.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(path, m_fill);
    }
    QLabel::paintEvent(event);
}

} // namespace quorvel
