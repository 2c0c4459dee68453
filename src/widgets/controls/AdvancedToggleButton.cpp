/*
 * Draws a button with a leading symbol, its text and a chevron that shows a collapsed or open
 * state. sizeHint adds up the same paddings, symbols and text width that paintEvent steps through
 * from left to right, so the two have to change together. The state comes in only through
 * setCollapsed; a click does not change it here.
 */
#include "widgets/controls/AdvancedToggleButton.h"

#include "widgets/style/SymbolGlyph.h"
#include "widgets/style/AppStyle.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kPadX = 8;
constexpr int kPadY = 6;
constexpr int kSpacing = 8;
constexpr int kIcon = 14;
constexpr int kChevron = 10;

} // namespace

AdvancedToggleButton::AdvancedToggleButton(QWidget *parent) : QAbstractButton(parent)
{
    setText(QStringLiteral("Advanced"));
    setCursor(Qt::PointingHandCursor);
    // A mouse click does not take the focus, so the focus ring appears for keyboard users and not
    // after each click.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("Advanced"));
}

void AdvancedToggleButton::setCollapsed(bool collapsed)
{
    // Only a real change repaints. Both chevrons are drawn in the same box, so the size hint stays
    // valid.
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    update();
}

QString AdvancedToggleButton::chevronSymbol() const
{
    return m_collapsed ? QStringLiteral("chevron.down") : QStringLiteral("chevron.up");
}

QSize AdvancedToggleButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // With text 60 wide and 16 high the button is 8 + 14 + 8 + 60 + 8 + 10 + 8 = 116 by 6 + 16 + 6
    // = 28.
    const int width = kPadX + kIcon + kSpacing + metrics.horizontalAdvance(text()) + kSpacing + kChevron + kPadX;
    const int height = kPadY + std::max(kIcon, metrics.height()) + kPadY;
    return {width, height};
}

void AdvancedToggleButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixel puts the one-pixel outline on pixel centres and keeps it inside the widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 10, 10);
    painter.fillPath(shape, AppStyle::gray(isDown() ? 0.16 : 0.08));
    painter.setPen(QPen(AppStyle::gray(0.15), 1));
    painter.drawPath(shape);

    const QColor ink = palette().color(QPalette::ButtonText);
    double x = kPadX;
    const double mid = height() / 2.0;
    SymbolGlyph::paint(painter, QRectF(x, mid - kIcon / 2.0, kIcon, kIcon), QStringLiteral("slider.horizontal.3"), ink);
    x += kIcon + kSpacing;
    const QFontMetrics metrics(font());
    painter.setPen(ink);
    // The extra pixel leaves some slack for rounding of the text's width.
    painter.drawText(QRectF(x, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignVCenter | Qt::AlignLeft,
                     text());
    x += metrics.horizontalAdvance(text()) + kSpacing;
    SymbolGlyph::paint(painter, QRectF(x, mid - kChevron / 2.0, kChevron, kChevron), chevronSymbol(),
                          AppStyle::secondary());
    // Drawn last, so the ring lies over the grey outline.
    if (hasFocus()) {
        painter.setPen(QPen(AppStyle::accent(0.6), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(shape);
    }
}

AdvancedToggleButton *AdvancedToggleButton::addCentredRow(QVBoxLayout *column, QWidget *owner,
                                                         const QString &objectName)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 6, 0, 0);
    // The parent is given here because the row is not yet part of a widget's layout and could not
    // supply one.
    auto *button = new AdvancedToggleButton(owner);
    button->setObjectName(objectName);
    row->addStretch(1);
    row->addWidget(button);
    row->addStretch(1);
    column->addLayout(row);
    return button;
}

} // namespace quorvel
