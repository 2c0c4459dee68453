/*
 * Paints a borderless rounded panel whose fill is worked out from the current palette on each
 * paint, so no colour is stored that could go stale when the palette changes.
 */
#include "widgets/controls/MaterialCard.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

MaterialCard::MaterialCard(QWidget *parent)
    : QFrame(parent)
{
    setAttribute(Qt::WA_StyledBackground, false);
}

QColor MaterialCard::fillColor(const QPalette &palette)
{
    const QColor window = palette.color(QPalette::Window);
    const QColor text = palette.color(QPalette::WindowText);
    constexpr double mix = 0.06;
    // Each channel is mixed alone: a white window with black text gives 0.94, and a window of 0.1
    // with text of 1.0 gives 0.154.
    return QColor::fromRgbF(float(window.redF() * (1 - mix) + text.redF() * mix),
                            float(window.greenF() * (1 - mix) + text.greenF() * mix),
                            float(window.blueF() * (1 - mix) + text.blueF() * mix));
}

void MaterialCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    painter.fillPath(path, fillColor(palette()));
}

} // namespace quorvel
