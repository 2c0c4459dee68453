/*
 * Draws a clickable header from a symbol and a title, and builds the layout of a section around
 * one. The expanded flag only picks the grays of the plate; a click does not change it here, only
 * setExpanded does. sizeHint and paintEvent use the same paddings and font, so the fixed size
 * follows what is drawn.
 */
#include "widgets/controls/SectionCardHeader.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kHeaderPadX = 10;
constexpr int kHeaderPadY = 6;
constexpr int kHeaderSpacing = 8;
constexpr int kHeaderIcon = 16;

} // namespace

SectionCardHeader::SectionCardHeader(const QString &symbol, const QString &title, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_title(title)
{
    // The painted text comes from m_title; this copy is what QAbstractButton itself knows as its
    // text.
    setText(title);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the header, but a click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(title);
}

void SectionCardHeader::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
}

QSize SectionCardHeader::sizeHint() const
{
    const QFontMetrics metrics(AppStyle::headline());
    const int width = kHeaderPadX * 2 + kHeaderIcon + kHeaderSpacing + metrics.horizontalAdvance(m_title);
    // The taller of icon and text decides: a font height of 14 gives 12 + 16 = 28, one of 20 gives
    // 32.
    const int height = kHeaderPadY * 2 + std::max(kHeaderIcon, metrics.height());
    return QSize(width, height);
}

void SectionCardHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1-wide outline fully inside the widget instead of cutting it
    // at the edge.
    const QRectF plate = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(plate, 8, 8);
    painter.fillPath(path, AppStyle::gray(m_expanded ? 0.18 : 0.12));
    painter.setPen(QPen(AppStyle::gray(m_expanded ? 0.4 : 0.3), 1));
    painter.drawPath(path);
    if (hasFocus()) {
        painter.setPen(QPen(AppStyle::accent(0.6), 1.5));
        painter.drawPath(path);
    }

    const QColor ink = palette().color(QPalette::WindowText);
    const QRectF iconRect(kHeaderPadX, (height() - kHeaderIcon) / 2.0, kHeaderIcon, kHeaderIcon);
    SymbolGlyph::paint(painter, iconRect, m_symbol, ink);
    painter.setFont(AppStyle::headline());
    painter.setPen(ink);
    painter.drawText(QRectF(kHeaderPadX + kHeaderIcon + kHeaderSpacing, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_title);
}

SectionCardHeader::SectionLayout SectionCardHeader::createSectionLayout(QWidget *section, const QString &symbol,
                                                                      const QString &title,
                                                                      const QString &headerObjectName)
{
    // The section must not have a layout yet, since Qt does not install a second one.
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(10);
    headerRow->setContentsMargins(0, 2, 0, 2);
    auto *header = new SectionCardHeader(symbol, title, section);
    header->setObjectName(headerObjectName);
    headerRow->addWidget(header);
    headerRow->addStretch(1);
    // The row has no parent until this call. From here the section owns column, row and header, so
    // the returned pointers are valid only as long as it lives.
    column->addLayout(headerRow);
    return SectionLayout{column, headerRow, header};
}

} // namespace quorvel
