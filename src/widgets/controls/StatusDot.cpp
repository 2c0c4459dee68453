/*
 * Fills the whole widget with an ellipse in one colour; the fixed square size makes it a circle,
 * and setting the same colour again causes no repaint.
 */
#include "widgets/controls/StatusDot.h"

#include <QPainter>

namespace quorvel {

StatusDot::StatusDot(int diameter, QWidget *parent) : QWidget(parent)
{
    setFixedSize(diameter, diameter);
    setFocusPolicy(Qt::NoFocus);
}

void StatusDot::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void StatusDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace quorvel
