/*
 * Fills and then outlines a single rounded path, with both opacities and the radius fixed at
 * construction.
 */
#include "widgets/controls/Plate.h"

#include "widgets/style/AppStyle.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

Plate::Plate(QWidget *parent, double radius, double fillOpacity, double strokeOpacity)
    : QFrame(parent), m_radius(radius), m_fillOpacity(fillOpacity), m_strokeOpacity(strokeOpacity)
{
}

void Plate::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half-pixel inset centres the one-pixel pen inside the widget; on the bare rectangle half
    // the outline would be clipped.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), m_radius, m_radius);
    painter.fillPath(shape, AppStyle::gray(m_fillOpacity));
    painter.setPen(QPen(AppStyle::gray(m_strokeOpacity), 1));
    painter.drawPath(shape);
}

} // namespace quorvel
