/*
 * Draws a separator by fixing the widget's thickness at one pixel, letting the layout stretch it
 * lengthwise, and filling whatever rectangle results with gray on each paint.
 */
#include "widgets/controls/Divider.h"

#include "widgets/style/AppStyle.h"

#include <QPainter>

namespace quorvel {

Divider::Divider(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
{
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent *) { QPainter(this).fillRect(rect(), AppStyle::gray(0.35)); }

} // namespace quorvel
