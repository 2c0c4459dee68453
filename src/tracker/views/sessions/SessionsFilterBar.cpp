/*
 * Builds the filter controls and lays them out in one or two rows, depending on the width. The
 * controls sit in three groups (menus, filter field with reset, Add) that are built once;
 * resizeEvent compares the new width with oneRowWidth and arrange moves the groups between the two
 * row layouts. The bar only holds the controls: it connects none of their signals, and its
 * accessors hand them out for that.
 */
#include "tracker/views/sessions/SessionsFilterBar.h"

#include "store/GameSession.h"
#include "tracker/GameTrackerFilters.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int rowSpacing = 12;

} // namespace

SessionsFilterBar::SessionsFilterBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sessionsFilterBar"));
    const QColor ink = palette().color(QPalette::ButtonText);

    m_menus = new QWidget(this);
    auto *menus = new QHBoxLayout(m_menus);
    menus->setContentsMargins(0, 0, 0, 0);
    menus->setSpacing(10);
    menus->addWidget(AppStyle::plainLabel(QStringLiteral("Sessions"), AppStyle::headline()));
    m_period = new QComboBox;
    m_period->setObjectName(QStringLiteral("periodMenu"));
    m_period->setMinimumWidth(120);
    // Each entry carries its enum value as item data, so a choice is read and set by value, not by
    // position or text.
    for (auto period : GameTrackerFilters::allPeriods)
        m_period->addItem(GameTrackerFilters::rawText(period), int(period));
    menus->addWidget(m_period);
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("typeMenu"));
    m_type->setMinimumWidth(140);
    // -1 stands for no type filter; readers of the item data have to treat it apart from the game
    // types.
    m_type->addItem(QStringLiteral("All types"), -1);
    for (auto type : GameSession::allGameTypes)
        m_type->addItem(GameSession::rawText(type), int(type));
    menus->addWidget(m_type);

    m_filter = new QWidget(this);
    auto *filter = new QHBoxLayout(m_filter);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->setSpacing(8);
    m_modelFilter = new QLineEdit;
    m_modelFilter->setObjectName(QStringLiteral("modelFilterField"));
    m_modelFilter->setPlaceholderText(QStringLiteral("Model filter…"));
    m_modelFilter->setMinimumWidth(200);
    filter->addWidget(m_modelFilter, 1);
    m_reset = new QToolButton;
    m_reset->setObjectName(QStringLiteral("resetFiltersButton"));
    m_reset->setAutoRaise(true);
    m_reset->setIcon(SymbolGlyph::icon(QStringLiteral("xmark.circle"), ink));
    m_reset->setToolTip(QStringLiteral("Reset filters"));
    m_reset->setAccessibleName(QStringLiteral("Reset filters"));
    filter->addWidget(m_reset);
    m_filter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    m_add = new QPushButton(SymbolGlyph::icon(QStringLiteral("plus"), ink), QStringLiteral("Add"));
    m_add->setObjectName(QStringLiteral("addSessionListButton"));
    // Keeps Enter in a surrounding dialog from pressing the button.
    m_add->setAutoDefault(false);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    // The bar reports the two-row width as its minimum, so that it can become
    // narrower than one row and then move the filter down.
    column->setSizeConstraint(QLayout::SetNoConstraint);
    m_firstRow = new QHBoxLayout;
    m_firstRow->setSpacing(rowSpacing);
    m_secondRow = new QHBoxLayout;
    m_secondRow->setSpacing(rowSpacing);
    // The rows have to belong to the bar's layout before arrange fills them: that is how the Add
    // button, made without a parent, gets one.
    column->addLayout(m_firstRow);
    column->addLayout(m_secondRow);
    m_oneRow = false;
    // Both rows are still empty, so this call always fills them; the first resize then corrects
    // the guess of one row.
    arrange(true);
}

int SessionsFilterBar::oneRowWidth() const
{
    // Uses only the groups' own minimums, never the current arrangement, so the switching width is
    // the same in both directions and the bar cannot flip back and forth. With groups of 340, 230
    // and 70 it is 340 + 230 + 70 + 48 = 688: at 687 the filter moves down.
    return m_menus->minimumSizeHint().width() + m_filter->minimumSizeHint().width()
           + m_add->minimumSizeHint().width() + 4 * rowSpacing;
}

QSize SessionsFilterBar::minimumSizeHint() const
{
    const int firstRow = m_menus->minimumSizeHint().width() + rowSpacing + m_add->minimumSizeHint().width();
    const int width = std::max(firstRow, m_filter->minimumSizeHint().width());
    const int rowHeight = std::max({m_menus->sizeHint().height(), m_filter->sizeHint().height(), m_add->sizeHint().height()});
    // The 10 is the column's spacing between the rows: with rows 32 high the bar asks for 32 or
    // 74.
    return QSize(width, m_oneRow ? rowHeight : 2 * rowHeight + 10);
}

QSize SessionsFilterBar::sizeHint() const
{
    const QSize minimum = minimumSizeHint();
    return QSize(std::max(minimum.width(), oneRowWidth() + 60), minimum.height());
}

void SessionsFilterBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange(event->size().width() >= oneRowWidth());
}

void SessionsFilterBar::arrange(bool oneRow)
{
    // The count lets the first call through, when the flag may already match but nothing has been
    // placed. Later it ends repeated resizes that do not cross the switching width.
    if (oneRow == m_oneRow && m_firstRow->count() > 0)
        return;
    m_oneRow = oneRow;
    for (QBoxLayout *row : {static_cast<QBoxLayout *>(m_firstRow), static_cast<QBoxLayout *>(m_secondRow)}) {
        while (QLayoutItem *item = row->takeAt(0))
            delete item; // the widgets stay; only their places go
    }
    m_firstRow->addWidget(m_menus);
    m_firstRow->addStretch(1);
    if (oneRow) {
        // In one row the filter takes three shares of the spare width against one for the stretch
        // on either side.
        m_firstRow->addWidget(m_filter, 3);
        m_firstRow->addStretch(1);
    } else {
        m_secondRow->addWidget(m_filter);
    }
    m_firstRow->addWidget(m_add);
    // The height hint depends on the number of rows, so the parent layout has to ask for it again.
    updateGeometry();
}

} // namespace quorvel
