/*
 * Draws a card label as a rank above a suit symbol on a tinted plate. The label is parsed when it
 * is set, and painting and measuring only read the stored result. sizeHint() and paintEvent() use
 * the same constants and rank font, so a change to the spacing in one must be matched in the
 * other.
 */
#include "widgets/controls/PlayingCardBadge.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QPainter>
#include <QPainterPath>

namespace quorvel {

namespace {

constexpr int kBadgePadX = 8;
constexpr int kBadgePadY = 6;
constexpr int kBadgeSpacing = 2;
constexpr int kSuit = 12;

QFont rankFont()
{
    QFont font = AppStyle::caption();
    font.setWeight(QFont::DemiBold);
    return font;
}

} // namespace

PlayingCardBadge::PlayingCardBadge(const QString &raw, QWidget *parent)
    : QWidget(parent), m_raw(raw), m_parsed(Parsed::parse(raw))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlayingCardBadge::setRaw(const QString &raw)
{
    if (raw == m_raw)
        return;
    m_raw = raw;
    Parsed parsed = Parsed::parse(raw);
    // Must be worked out before m_parsed is replaced. It compares character counts: going from "A"
    // to "10" asks for a new layout, while "A" to "K" only repaints.
    const bool resized = parsed.rankText.size() != m_parsed.rankText.size();
    m_parsed = std::move(parsed);
    setAccessibleName(m_parsed.isEmpty ? QStringLiteral("no card") : m_raw.trimmed());
    if (resized)
        updateGeometry();
    update();
}

QSize PlayingCardBadge::sizeHint() const
{
    const QFontMetrics metrics(rankFont());
    // Wide enough for "10", so badges of one board line up.
    const int textWidth = std::max(metrics.horizontalAdvance(QStringLiteral("10")),
                                   metrics.horizontalAdvance(m_parsed.rankText));
    const int width = kBadgePadX * 2 + std::max(textWidth, kSuit);
    const int height = kBadgePadY * 2 + metrics.height() + kBadgeSpacing + kSuit + 1;
    return QSize(width, height);
}

void PlayingCardBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(path, m_parsed.fillColor);
    painter.setPen(QPen(m_parsed.borderColor, 1));
    painter.drawPath(path);

    const QFontMetrics metrics(rankFont());
    const QRectF rankRect(0, kBadgePadY, width(), metrics.height());
    // A card back takes neither branch, as it has no rank to draw.
    if (m_parsed.isEmpty) {
        painter.setFont(AppStyle::caption());
        painter.setPen(AppStyle::secondary());
        painter.drawText(rankRect, Qt::AlignCenter, m_parsed.rankText);
    } else if (!m_parsed.isBack) {
        painter.setFont(rankFont());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(rankRect, Qt::AlignCenter, m_parsed.rankText);
    }
    // A back centres its symbol: at height 41 it starts at 14.5. A face or an empty badge puts it
    // under the rank: 6 + 14 + 2 + 1 = 23, so it ends at 35 and leaves the 6 of bottom padding.
    const double suitTop = m_parsed.isBack ? (height() - kSuit) / 2.0 : rankRect.bottom() + kBadgeSpacing + 1;
    SymbolGlyph::paint(painter, QRectF((width() - kSuit) / 2.0, suitTop, kSuit, kSuit), m_parsed.suitSymbol,
                       m_parsed.suitColor);
}

} // namespace quorvel
