/*
 * Replaces the check box's drawing with a track and a knob, while the checked state and its
 * toggling stay with QCheckBox.
 */
#include "widgets/controls/ToggleSwitch.h"

#include "widgets/style/InspectorStyle.h"
#include "widgets/style/AppStyle.h"

#include <QPainter>

namespace quorvel {

ToggleSwitch::ToggleSwitch(QWidget *parent) : QCheckBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ToggleSwitch::sizeHint() const
{
    return {38, 22};
}

bool ToggleSwitch::hitButton(const QPoint &pos) const
{
    // The whole track answers a click, not just the area where the style would place a check box
    // indicator.
    return rect().contains(pos);
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(hasFocus() ? QPen(AppStyle::accent(0.7), 1.5) : Qt::NoPen);
    painter.setBrush(isChecked() ? InspectorStyle::green() : AppStyle::gray(isEnabled() ? 0.45 : 0.25));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    // At 38 × 22 the track runs from 1 to 37 and the knob is 16 wide, so x is 19 when on and 3
    // when off.
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    painter.setPen(QPen(AppStyle::gray(0.3), 0.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
}

} // namespace quorvel
