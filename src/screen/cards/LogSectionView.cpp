/*
 * Shows the log as a list of time and text rows, with a copy action, a clear button and a header
 * that asks for expansion. setLogs passes the entries to LogListModel and then sizes the list;
 * LogRowDelegate paints each row from the model's roles. Two scroll bar handlers share
 * m_followsNewest to decide whether growth scrolls the view. Clear and header clicks only emit
 * signals, so rows and expansion change through setLogs and setExpanded.
 */
#include "screen/cards/LogSectionView.h"

#include "screen/cards/LogListModel.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

namespace {

// A row: the time in the caption style, then the line, on one baseline.
class LogRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static constexpr int kGap = 8;
    // Used by both paint and sizeHint; the row height must include the padding that paint takes
    // off.
    static constexpr int kPad = 3;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // With the text removed, the style draws just the row's background and selection, and the
        // two texts are painted over it below.
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

        const QString time = index.data(LogListModel::TimeTextRole).toString();
        const QString text = index.data(Qt::DisplayRole).toString();
        const QFont timeFont = AppStyle::caption();
        const QFontMetrics timeMetrics(timeFont);
        const QFontMetrics textMetrics(option.font);
        const QRect r = option.rect.adjusted(6, kPad, -6, -kPad);
        // The larger ascent sets the shared baseline, so neither font is cut off at the top:
        // ascents of 10 and 13 put it 13 below the top of the padded row.
        const int baseline = r.top() + std::max(timeMetrics.ascent(), textMetrics.ascent());
        const bool selected = option.state & QStyle::State_Selected;

        painter->save();
        painter->setFont(timeFont);
        painter->setPen(selected ? option.palette.color(QPalette::HighlightedText) : AppStyle::secondary());
        painter->drawText(r.left(), baseline, time);
        const int textLeft = r.left() + timeMetrics.horizontalAdvance(time) + kGap;
        painter->setFont(option.font);
        painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        // The line gets the width left after the time and ends in an ellipsis if it is longer.
        painter->drawText(textLeft, baseline, textMetrics.elidedText(text, Qt::ElideRight, r.right() - textLeft));
        painter->restore();
    }

    // The width is a fixed 100 whatever the text, so long lines do not widen the list. The height
    // is the taller font plus padding: 14 and 17 give 17 + 6 = 23.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        const int height = std::max(QFontMetrics(AppStyle::caption()).height(), QFontMetrics(option.font).height());
        return QSize(100, height + 2 * kPad);
    }
};

} // namespace

LogSectionView::LogSectionView(QWidget *parent) : QWidget(parent)
{
    using namespace AppStyle;
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("doc.text"), QStringLiteral("Log"),
                                               QStringLiteral("logHeader"));
    auto *layout = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    m_clear = new QToolButton(this);
    m_clear->setObjectName(QStringLiteral("logClearButton"));
    m_clear->setText(QStringLiteral("Clear"));
    m_clear->setIcon(SymbolGlyph::icon(QStringLiteral("trash"), palette().color(QPalette::ButtonText), 14));
    m_clear->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_clear->setAutoRaise(true);
    headerRow->addWidget(m_clear);

    m_model = new LogListModel(this);
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("logList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new LogRowDelegate(m_list));
    // Lets the view measure one row for all, which holds because sizeHint depends on the fonts and
    // not on the entry.
    m_list->setUniformItemSizes(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMinimumHeight(240);
    m_list->setMaximumHeight(480);
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *copy = new QAction(QStringLiteral("Copy"), m_list);
    copy->setShortcut(QKeySequence::Copy);
    // The shortcut works only while the list itself has focus, so it does not take Copy from other
    // widgets.
    copy->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(copy);
    layout->addWidget(m_list);

    // The list follows the newest line, from the first lines on, while its
    // bottom is in view; a user who scrolls up to read keeps their place until
    // they scroll back down.
    QScrollBar *bar = m_list->verticalScrollBar();
    // New rows raise the maximum without moving the value, so the flag still tells whether the
    // view was at the bottom before they came. At 100 of 100, growth to 120 scrolls to 120; at 60
    // of 100 the view stays at 60.
    connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) { m_followsNewest = value >= bar->maximum(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followsNewest)
            bar->setValue(maximum);
    });

    connect(copy, &QAction::triggered, this, [this] {
        const QString text = selectedText();
        // With nothing selected, the clipboard keeps what it holds.
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
    });
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    // The rows stay until setLogs delivers a new list.
    connect(m_clear, &QToolButton::clicked, this, &LogSectionView::clearRequested);
}

void LogSectionView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_list->setVisible(expanded);
}

void LogSectionView::setLogs(const QList<LogEntry> &logs)
{
    m_model->setEntries(logs);
    // As tall as the rows need, within 240…480.
    const int rows = m_model->rowCount();
    // The hint is negative for an empty model, so 20 stands in; the height then comes out as the
    // minimum anyway.
    const int rowHeight = m_list->sizeHintForRow(0) > 0 ? m_list->sizeHintForRow(0) : 20;
    const int wanted = rows * rowHeight + 2 * m_list->frameWidth();
    // With 18-pixel rows and a 1-pixel frame, 20 rows give 362, while 5 rows are raised to 240 and
    // 30 are cut to 480 and scroll.
    m_list->setFixedHeight(std::clamp(wanted, 240, 480));
}

QString LogSectionView::selectedText() const
{
    QModelIndexList rows = m_list->selectionModel()->selectedRows();
    // The selection lists rows in the order they were picked, so they are sorted to copy the lines
    // in log order.
    std::sort(rows.begin(), rows.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    QStringList lines;
    for (const QModelIndex &index : rows)
        lines.append(index.data(Qt::DisplayRole).toString());
    // Only the line text is joined, without the times; no selection gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace quorvel
