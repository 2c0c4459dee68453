/*
 * Paints a single sidebar topic and turns mouse input into signals, without deciding itself what a
 * tap or hover means. The owner answers those signals by passing a new NavigatorRow to
 * setAppearance, which stores it and schedules a repaint. Title font, colors, accent bar and
 * chevron direction are all derived from that stored appearance. titleRect, sizeHint and
 * resizeEvent share the constants below and must agree on them, or the title and the chevron would
 * overlap.
 */
#include "guide/views/GuideNavigatorRow.h"

#include "guide/views/GuideFonts.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace quorvel {

namespace {

constexpr int kRowInset = 8;
constexpr int leadingInset = 12;
constexpr int trailingInset = 10;
constexpr int spacing = 8;
constexpr int chevronSize = 16;
constexpr int minimumGap = 6;

} // namespace

GuideNavigatorRow::GuideNavigatorRow(const guide::GuideItem &item, int level, QWidget *parent)
    : QWidget(parent), m_item(item), m_level(level)
{
    setObjectName(QStringLiteral("guideRow_") + item.id);
    // Makes Qt repaint the row when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (item.hasChildren()) {
        m_chevron = new QToolButton(this);
        m_chevron->setObjectName(QStringLiteral("guideChevron_") + item.id);
        m_chevron->setAutoRaise(true);
        m_chevron->setFixedSize(chevronSize, chevronSize);
        m_chevron->setIconSize(QSize(12, 12));
        m_chevron->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; background: transparent; }"));
        // The button takes its own left clicks, so using the chevron does not also count as a tap
        // on the row.
        connect(m_chevron, &QToolButton::clicked, this, &GuideNavigatorRow::chevronClicked);
        // setAppearance redraws the icon only when the expanded flag changes, so the first icon
        // has to be set here.
        updateChevron();
    }
}

void GuideNavigatorRow::setAppearance(const guide::NavigatorRow &appearance)
{
    // Compared before the stored appearance is overwritten; hover and selection changes then skip
    // rebuilding the icon.
    const bool expandedChanged = appearance.expanded != m_appearance.expanded;
    m_appearance = appearance;
    if (expandedChanged)
        updateChevron();
    update();
}

void GuideNavigatorRow::updateChevron()
{
    if (!m_chevron)
        return;
    const bool expanded = m_appearance.expanded;
    const QColor color = AppStyle::secondary();
    m_chevron->setIcon(SymbolGlyph::iconFromDrawing(
        [expanded, color](QPainter &painter, const QRectF &rect) {
            // Turned a quarter clockwise when open.
            painter.translate(rect.center());
            // The painter turns about its origin, so the center is moved there first and back
            // afterwards; the glyph spins in place.
            painter.rotate(expanded ? 90 : 0);
            painter.translate(-rect.center());
            SymbolGlyph::paint(painter, rect, QStringLiteral("chevron.right"), color);
        },
        12));
    m_chevron->setToolTip(expanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"));
}

QFont GuideNavigatorRow::titleFont() const
{
    QFont font = m_level == 0 ? GuideFonts::body() : GuideFonts::callout();
    font.setWeight(m_appearance.selected ? QFont::DemiBold : QFont::Normal);
    return font;
}

// Leaves room for the indent on the left and the chevron on the right. In a row 240 wide, a level
// 1 branch gets left = 12 + 14 + 8 = 34 and right = 240 - 10 - 16 - 6 = 208, so 174 for the title.
// A row too narrow for any title gets width 0 rather than a negative one.
QRect GuideNavigatorRow::titleRect() const
{
    const int indent = m_level * indentPerLevel;
    int left = leadingInset + (indent > 0 ? indent + spacing : 0);
    int right = width() - trailingInset;
    if (m_chevron)
        right -= chevronSize + minimumGap;
    else
        right -= minimumGap;
    return QRect(left, kRowInset, std::max(0, right - left), height() - 2 * kRowInset);
}

QString GuideNavigatorRow::shownTitle() const
{
    // Measured with the same font paintEvent draws with, so the cut fits in either weight.
    return QFontMetrics(titleFont()).elidedText(m_item.title, Qt::ElideRight, titleRect().width());
}

QSize GuideNavigatorRow::sizeHint() const
{
    // Measured in the selected weight whatever the state, so selecting a row does not change its
    // preferred size.
    QFont bold = titleFont();
    bold.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(bold);
    const int indent = m_level * indentPerLevel;
    const int width = leadingInset + (indent > 0 ? indent + spacing : 0) + metrics.horizontalAdvance(m_item.title) +
                      minimumGap + (m_chevron ? chevronSize : 0) + trailingInset;
    return QSize(width, std::max(metrics.height(), chevronSize) + 2 * kRowInset);
}

// The small width lets a long title be elided instead of widening the sidebar; the height stays
// that of the size hint.
QSize GuideNavigatorRow::minimumSizeHint() const { return QSize(80, sizeHint().height()); }

void GuideNavigatorRow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The chevron is outside any layout and must be placed by hand: in a row 240 by 32 it lands at
    // x = 214, y = 8.
    if (m_chevron)
        m_chevron->move(width() - trailingInset - chevronSize, (height() - chevronSize) / 2);
}

void GuideNavigatorRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body = QRectF(rect());
    // The accent bar lies behind the translucent fill.
    if (m_appearance.showsAccentBar())
        painter.fillRect(QRectF(0, 6, 3, std::max(0.0, body.height() - 12)), AppStyle::accent());
    QColor fill;
    switch (m_appearance.fill()) {
    case guide::NavigatorRow::Fill::accent:
        fill = AppStyle::accent(0.14);
        break;
    case guide::NavigatorRow::Fill::gray:
        fill = AppStyle::gray(0.10);
        break;
    case guide::NavigatorRow::Fill::clear:
        break;
    }
    // The clear case leaves the color invalid, and nothing is filled.
    if (fill.isValid()) {
        QPainterPath shape;
        shape.addRoundedRect(body, 6, 6);
        painter.fillPath(shape, fill);
    }
    painter.setFont(titleFont());
    // The selected title in the accent, deepened or lightened until it reads
    // on the row's own fill: a dark palette's highlight is often too dark for
    // text. With a margin: the list behind the row is a shade off the window.
    QColor ink = palette().color(QPalette::WindowText);
    if (m_appearance.selected) {
        const QColor window = palette().color(backgroundRole());
        // The text contrast must be judged against what is visible, so the translucent fill is
        // first blended over the window color by its own alpha.
        const QColor under = fill.isValid() ? AppStyle::mix(window, QColor(fill.rgb()), fill.alphaF()) : window;
        ink = AppStyle::withContrast(AppStyle::accent(), under, 5.5);
    }
    painter.setPen(ink);
    painter.drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter, shownTitle());
}

void GuideNavigatorRow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepting the press makes this row the receiver of the matching release, even if the
        // pointer has moved off it.
        m_pressed = true;
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void GuideNavigatorRow::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs both press and release of the left button, with the release inside the row;
    // dragging off before letting go cancels it. The flag is read here before the next line clears
    // it for whichever button was released.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click) {
        event->accept();
        emit tapped();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void GuideNavigatorRow::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The row keeps no hover flag of its own; the highlight comes back through setAppearance.
    emit hoverChanged(true);
}

void GuideNavigatorRow::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    emit hoverChanged(false);
}

} // namespace quorvel
