/*
 * Draws one row of the session list by hand and reports the height it needs. The view gives paint
 * a rectangle; paint reads the session for that row from the model, lets the style draw only the
 * background plate and places the texts itself. sizeHint and paint measure with the same fonts and
 * spacings, so a change to the lines in one has to be made in the other as well.
 */
#include "tracker/views/sessions/SessionRowDelegate.h"

#include "tracker/TrackerFormat.h"
#include "tracker/views/sessions/SessionListModel.h"
#include "tracker/views/TrackerStyle.h"
#include "widgets/style/AppStyle.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

namespace quorvel {

namespace {

constexpr int padX = 8;
constexpr int padY = 6;
constexpr int lineGap = 4;
constexpr int partGap = 12;

QFont typeFont()
{
    QFont font = AppStyle::subheadline();
    font.setBold(true);
    return font;
}

QFont calloutFont() { return AppStyle::subheadline(); }

} // namespace

SessionRowDelegate::SessionRowDelegate(const SessionListModel *model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QSize SessionRowDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The bold type can be taller than the plain text beside it, so the shared first line takes
    // the larger height. With 16 for that line and 13 for the caption, the row is 6 + 16 + 4 + 13
    // + 6 = 45 high.
    const int first = std::max(QFontMetrics(typeFont()).height(), QFontMetrics(calloutFont()).height());
    const int second = QFontMetrics(AppStyle::caption()).height();
    return QSize(option.rect.width(), padY + first + lineGap + second + padY);
}

void SessionRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // A row past the model's end has no session to read, so nothing is drawn for it.
    if (!index.isValid() || index.row() >= m_model->rowCount())
        return;
    const GameSession &session = m_model->session(index.row());

    // The selection and hover plate of the platform's list.
    QStyleOptionViewItem plate = option;
    initStyleOption(&plate, index);
    plate.text.clear();
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &plate, painter, widget);

    const bool selected = option.state & QStyle::State_Selected;
    const QColor primary = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
    // Derived from the colour just chosen, so the fainter texts also switch to the highlighted
    // colour on a selected row.
    QColor secondary = primary;
    secondary.setAlphaF(0.65f);

    painter->save();
    const QRect area = option.rect.adjusted(padX, padY, -padX, -padY);
    const int firstHeight = std::max(QFontMetrics(typeFont()).height(), QFontMetrics(calloutFont()).height());
    const QRect first(area.left(), area.top(), area.width(), firstHeight);

    // Net at the trailing edge first, so the date can be cut short before it.
    const double net = session.net();
    const QString netText = TrackerFormat::formatMoney(net);
    painter->setFont(calloutFont());
    const int netWidth = QFontMetrics(calloutFont()).horizontalAdvance(netText);
    // On the selection's plate the green and red would not read; the sign does.
    painter->setPen(selected ? primary : net >= 0 ? TrackerStyle::gain() : TrackerStyle::loss());
    painter->drawText(first, Qt::AlignRight | Qt::AlignVCenter, netText);

    const QString typeText = GameSession::rawText(session.type);
    painter->setFont(typeFont());
    painter->setPen(primary);
    const int typeWidth = QFontMetrics(typeFont()).horizontalAdvance(typeText);
    painter->drawText(first, Qt::AlignLeft | Qt::AlignVCenter, typeText);

    painter->setFont(calloutFont());
    painter->setPen(secondary);
    const int dateLeft = first.left() + typeWidth + 8;
    // The date gets what the type and the net leave over. With first.right() at 391, a type 60
    // wide from 8 and a net 70 wide, it starts at 76 and has 391 - 70 - 12 - 76 = 233; a long type
    // brings this down to 0, not below.
    const int dateWidth = std::max(0, first.right() - netWidth - 12 - dateLeft);
    const QFontMetrics callout(calloutFont());
    painter->drawText(QRect(dateLeft, first.top(), dateWidth, first.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      callout.elidedText(SessionListModel::dateText(session), Qt::ElideRight, dateWidth));

    // Second line: the parts 12 apart, the last one cut short when room runs out.
    const QFont captionFont = AppStyle::caption();
    const QFontMetrics caption(captionFont);
    painter->setFont(captionFont);
    int x = area.left();
    // bottom() is the line's last pixel row, hence the + 1 before the gap.
    const QRect second(area.left(), first.bottom() + 1 + lineGap, area.width(), caption.height());
    for (const QString &part : SessionListModel::detailTexts(session)) {
        const int room = second.right() - x;
        // Where no more than the ellipsis would fit, this part and those after it are left out.
        if (room <= caption.horizontalAdvance(QStringLiteral("…")))
            break;
        const QString shown = caption.elidedText(part, Qt::ElideRight, room);
        painter->drawText(QRect(x, second.top(), room, second.height()), Qt::AlignLeft | Qt::AlignVCenter, shown);
        x += caption.horizontalAdvance(shown) + partGap;
    }
    painter->restore();
}

} // namespace quorvel
