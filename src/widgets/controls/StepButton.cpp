/*
 * Paints a fixed-size button whose direction, set at construction, picks both the help text and
 * the glyph. The pressed, hover, focus and enabled looks are read from the widget on each paint,
 * so there is no further state to keep in step.
 */
#include "widgets/controls/StepButton.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

StepButton::StepButton(Direction direction, QWidget *parent) : QToolButton(parent), m_direction(direction)
{
    const QString help = direction == Direction::decrease ? QStringLiteral("Decrease") : QStringLiteral("Increase");
    setToolTip(help);
    setAccessibleName(help);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(26, 26);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint when the pointer enters or leaves, which the hover shade in paintEvent
    // relies on.
    setAttribute(Qt::WA_Hover);
}

QString StepButton::symbol() const
{
    return m_direction == Direction::decrease ? QStringLiteral("minus") : QStringLiteral("plus");
}

QSize StepButton::sizeHint() const { return {26, 26}; }

void StepButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath plate;
    plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    // Pressed is tested before hover, as both usually hold during a click.
    painter.fillPath(plate, AppStyle::gray(isDown() ? 0.22 : underMouse() ? 0.16 : 0.1));
    painter.setPen(QPen(hasFocus() ? AppStyle::accent(0.8) : AppStyle::gray(0.25), hasFocus() ? 1.5 : 1));
    painter.drawPath(plate);
    // The glyph at the size of 12-point semibold text.
    const QColor ink = isEnabled() ? AppStyle::primary() : AppStyle::secondary();
    SymbolGlyph::paint(painter, QRectF(7, 7, 12, 12), symbol(), ink);
}

} // namespace quorvel
