/*
 * Draws a capsule-shaped button around a model name and leaves clicks, key presses and the pressed
 * state to QAbstractButton. Its size follows from the name and the font set in the constructor.
 */
#include "tracker/views/editor/ModelChip.h"

#include "widgets/style/AppStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

ModelChip::ModelChip(const QString &name, QWidget *parent) : QAbstractButton(parent), m_name(name)
{
    setObjectName(QStringLiteral("modelChip"));
    setText(name);
    setFont(AppStyle::caption());
    setToolTip(QStringLiteral("Use “") + name + QStringLiteral("”"));
    setAccessibleName(name);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip, but a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize ModelChip::sizeHint() const
{
    const QFontMetrics metrics(font());
    // This leaves 10 free at each end and 6 above and below the text.
    return QSize(metrics.horizontalAdvance(m_name) + 20, metrics.height() + 12);
}

void ModelChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    // The fill is stronger while the button is held down; QAbstractButton repaints when that state
    // changes.
    painter.fillPath(path, AppStyle::gray(isDown() ? 0.3 : 0.18));
    painter.setPen(QPen(AppStyle::gray(0.35), 0.5));
    painter.drawPath(path);
    painter.setPen(palette().color(QPalette::ButtonText));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, m_name);
}

} // namespace quorvel
