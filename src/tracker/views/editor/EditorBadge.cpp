/*
 * Draws a small title and an optional value inside a tinted capsule that is exactly as large as
 * its text needs. setBadge stores the new content and asks for both a new layout and a repaint.
 * sizeHint and paintEvent measure with the same fonts, gap and side padding, so a change to one
 * has to be made in the other or the text is cut off.
 */
#include "tracker/views/editor/EditorBadge.h"

#include "tracker/views/TrackerStyle.h"
#include "widgets/style/AppStyle.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kBadgePadX = 10;
constexpr int kBadgePadY = 6;
constexpr int gap = 6;

QFont titleFont()
{
    QFont font = AppStyle::caption2();
    font.setWeight(QFont::DemiBold);
    return font;
}

QFont valueFont()
{
    QFont font = AppStyle::caption();
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

EditorBadge::EditorBadge(QWidget *parent) : QWidget(parent)
{
    // Fixed in both directions makes sizeHint the only size, which is why setBadge has to call
    // updateGeometry.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void EditorBadge::setBadge(const SessionEditorValues::Badge &badge)
{
    // An equal badge ends here, so repeated refreshes with the same values cost neither layout nor
    // painting.
    if (badge == m_badge)
        return;
    m_badge = badge;
    setAccessibleName(badge.value.isEmpty() ? badge.title : badge.title + QLatin1Char(' ') + badge.value);
    updateGeometry();
    update();
}

QColor EditorBadge::color() const
{
    switch (m_badge.tone) {
    case SessionEditorValues::Badge::Tone::positive:
        return TrackerStyle::gain();
    case SessionEditorValues::Badge::Tone::negative:
        return TrackerStyle::loss();
    case SessionEditorValues::Badge::Tone::neutral:
        // Neutral leaves the switch and takes the gray below.
        break;
    }
    return AppStyle::gray();
}

// With a title 20 wide and a value 30 wide the width is 20 + 6 + 30 + 2 × 10 = 76; without a
// value, gap and value drop out and it is 40.
QSize EditorBadge::sizeHint() const
{
    const QFontMetrics title(titleFont());
    const QFontMetrics value(valueFont());
    int width = title.horizontalAdvance(m_badge.title);
    if (!m_badge.value.isEmpty())
        width += gap + value.horizontalAdvance(m_badge.value);
    return QSize(width + 2 * kBadgePadX, std::max(title.height(), value.height()) + 2 * kBadgePadY);
}

void EditorBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the outline, which is centred on the path, inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    QColor fill = color();
    fill.setAlphaF(float(m_badge.fillOpacity));
    painter.fillPath(path, fill);
    QColor stroke = color();
    stroke.setAlphaF(0.8f);
    painter.setPen(QPen(stroke, 0.5));
    painter.drawPath(path);

    painter.setPen(Qt::white);
    const QRect inner = rect().adjusted(kBadgePadX, 0, -kBadgePadX, 0);
    painter.setFont(titleFont());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, m_badge.title);
    if (!m_badge.value.isEmpty()) {
        const int x = inner.left() + QFontMetrics(titleFont()).horizontalAdvance(m_badge.title) + gap;
        painter.setFont(valueFont());
        // QRect::right() is the last pixel inside, hence the + 1. For a 76-wide badge, inner runs
        // from 10 to 65 and a 20-wide title gives x = 36, leaving 65 - 36 + 1 = 30 for the value.
        painter.drawText(QRect(x, inner.top(), inner.right() - x + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         m_badge.value);
    }
}

} // namespace quorvel
