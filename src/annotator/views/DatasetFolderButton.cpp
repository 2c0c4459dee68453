/*
 * Stores an optional folder path and draws it on a push button whose bevel comes from the style
 * and whose content is painted by hand. setFolder replaces the path and requests a repaint;
 * paintEvent then gets the texts from lines() and picks the layout by their number, one line
 * centred or two stacked.
 */
#include "annotator/views/DatasetFolderButton.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace quorvel {

DatasetFolderButton::DatasetFolderButton(QWidget *parent)
    : QPushButton(parent)
{
    setObjectName(QStringLiteral("datasetFolderButton"));
    setFixedSize(sizeHint());
    setToolTip(tr("Choose the dataset folder"));
}

void DatasetFolderButton::setFolder(const std::optional<QString> &folder)
{
    m_folder = folder;
    setToolTip(folder ? QDir::toNativeSeparators(*folder) : tr("Choose the dataset folder"));
    update();
}

QStringList DatasetFolderButton::lines() const
{
    if (!m_folder)
        return {tr("Dataset")};
    // cleanPath drops a trailing slash, which would otherwise leave fileName() empty:
    // "/data/sets/cards/" gives {"sets", "cards"}.
    const QFileInfo info(QDir::cleanPath(*m_folder));
    QString parent = QFileInfo(info.absolutePath()).fileName();
    // The parent of a top-level folder such as "/cards" is the root, which has no name of its own.
    if (parent.isEmpty())
        parent = QStringLiteral("/");
    return {parent, info.fileName()};
}

void DatasetFolderButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style is to draw just the bevel with its pressed and hover look; symbol and text follow
    // by hand.
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QRect inner = rect().adjusted(10, 6, -8, -6);
    const QColor text = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    const QRectF symbol(inner.left(), inner.center().y() - 11, 22, 22);
    SymbolGlyph::paint(painter, symbol, QStringLiteral("folder"), text);

    const int textLeft = int(symbol.right()) + 8;
    // At 128 by 64 the symbol spans 10 to 32, the text starts at 40 and gets 119 - 40 = 79 points.
    const QRect textRect(textLeft, inner.top(), inner.right() - textLeft, inner.height());
    const QStringList shown = lines();
    QFont body = font();
    body.setWeight(QFont::DemiBold);
    if (shown.size() == 1) {
        painter.setFont(body);
        painter.setPen(text);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                         QFontMetrics(body).elidedText(shown[0], Qt::ElideRight, textRect.width()));
        return;
    }
    const QFont caption = AppStyle::caption();
    const QFontMetrics captionMetrics(caption);
    const QFontMetrics bodyMetrics(body);
    // Both lines are centred as one block: heights of 14 and 18 make 34, so in the 52 points from
    // y = 6 the caption starts at 15 and the name at 31.
    const int total = captionMetrics.height() + 2 + bodyMetrics.height();
    const int top = textRect.top() + (textRect.height() - total) / 2;
    painter.setFont(caption);
    painter.setPen(AppStyle::secondary());
    painter.drawText(QRect(textRect.left(), top, textRect.width(), captionMetrics.height()), Qt::AlignLeft,
                     captionMetrics.elidedText(shown[0], Qt::ElideRight, textRect.width()));
    painter.setFont(body);
    painter.setPen(text);
    painter.drawText(QRect(textRect.left(), top + captionMetrics.height() + 2, textRect.width(), bodyMetrics.height()),
                     Qt::AlignLeft, bodyMetrics.elidedText(shown[1], Qt::ElideMiddle, textRect.width()));
}

} // namespace quorvel
