/*
 * Lets the style draw an ordinary push button but hands it a shortened copy of the text. Size
 * hints and painting share hintFor(), so the room left for text follows from the same style
 * measurements that set the button's size.
 */
#include "widgets/controls/ElidingButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

#include <algorithm>

namespace quorvel {

ElidingButton::ElidingButton(const QIcon &icon, int maximumTextWidth, QWidget *parent)
    : QPushButton(icon, QString(), parent), m_maximumTextWidth(maximumTextWidth)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize ElidingButton::hintFor(const QString &text) const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = text;
    const QFontMetrics metrics = fontMetrics();
    QSize content(metrics.horizontalAdvance(text), metrics.height());
    // The 4 is the gap between icon and text, counted only when there is an icon.
    if (!option.icon.isNull())
        content.rwidth() += option.iconSize.width() + 4;
    content.setHeight(std::max(content.height(), option.iconSize.height()));
    return style()->sizeFromContents(QStyle::CT_PushButton, &option, content, this);
}

QSize ElidingButton::sizeHint() const
{
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, m_maximumTextWidth);
    return hintFor(shown);
}

QSize ElidingButton::minimumSizeHint() const
{
    // Room for the icon and a few letters around the ellipsis.
    return hintFor(QStringLiteral("Pre…"));
}

int ElidingButton::textRoom() const
{
    // With no text, the hint is what icon, gap and frame take up.
    const int padding = hintFor(QString()).width();
    // With a maximum of 200 and padding of 40, a width of 150 leaves 110 for text; a width of 30
    // leaves 0, not -10.
    return std::max(0, std::min(m_maximumTextWidth, width() - padding));
}

QString ElidingButton::shownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, textRoom());
}

void ElidingButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text = shownText();
    painter.drawControl(QStyle::CE_PushButton, option);
}

} // namespace quorvel
