/*
 * Connects the session list and its filter bar to the tracker model. User input goes straight to
 * the model as filter, selection or deletion calls, while adding and editing are passed on as
 * signals. The way back is refresh, which copies the model's filters, rows and selection into the
 * widgets. So that this copying is not taken for input, the filter controls are connected through
 * signals that only the user sets off, and m_syncing silences the list's selection signal.
 */
#include "tracker/views/sessions/SessionsSection.h"

#include "tracker/GameTrackerModel.h"
#include "tracker/views/sessions/SessionListModel.h"
#include "tracker/views/sessions/SessionListView.h"
#include "tracker/views/sessions/SessionRowDelegate.h"
#include "tracker/views/sessions/SessionsFilterBar.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

SessionsSection::SessionsSection(GameTrackerModel *model, QWidget *parent) : QWidget(parent), m_model(model)
{
    setObjectName(QStringLiteral("sessionsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildFilterBar());

    m_rows = new SessionListModel(this);
    m_list = new SessionListView;
    m_list->setObjectName(QStringLiteral("sessionList"));
    m_list->setModel(m_rows);
    // The view does not own its delegate, so the list is made its parent.
    m_list->setItemDelegate(new SessionRowDelegate(m_rows, m_list));
    m_listHolder = new QWidget;
    auto *listLayout = new QVBoxLayout(m_listHolder);
    listLayout->setContentsMargins(4, 0, 4, 0);
    listLayout->addWidget(m_list);
    column->addWidget(m_listHolder);
    m_emptyState = buildEmptyState();
    column->addWidget(m_emptyState);

    // Comes after setModel, which gives the view a new selection model; a connection made earlier
    // would be to the old one.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                // Losing the current row is not passed on either, so the model keeps its selection
                // when the list has none.
                if (m_syncing || !current.isValid())
                    return;
                m_model->setSelectionID(m_rows->session(current.row()).id);
            });
    connect(m_list, &SessionListView::editRequested, this,
            [this](int row) { emit editRequested(m_rows->session(row)); });
    connect(m_list, &SessionListView::deleteRequested, this,
            [this](int row) { m_model->deleteSession(m_rows->session(row)); });
    // The row numbers count within the filtered rows on show, so the list they refer to is passed
    // along: 2 means the third row shown, whatever its place among all sessions.
    connect(m_list, &SessionListView::deleteRowsRequested, this,
            [this](const QList<int> &rows) { m_model->deleteAtOffsets(rows, m_rows->sessions()); });
    // Needs the filter controls, the list and the empty state, so it comes last.
    refresh();
}

QWidget *SessionsSection::buildFilterBar()
{
    m_bar = new SessionsFilterBar;
    m_period = m_bar->periodMenu();
    m_type = m_bar->typeMenu();
    m_modelFilter = m_bar->modelFilterField();
    // activated reports only the user's choices, so setCurrentIndex in showFilters does not come
    // back here as a new filter.
    connect(m_period, &QComboBox::activated, this, [this](int index) {
        m_model->setPeriod(GameTrackerFilters::Period(m_period->itemData(index).toInt()));
    });
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        const int type = m_type->itemData(index).toInt();
        m_model->setTypeFilter(type < 0 ? std::nullopt : std::optional(GameSession::GameType(type)));
    });
    // textEdited, unlike textChanged, stays silent when showFilters sets the text.
    connect(m_modelFilter, &QLineEdit::textEdited, m_model, &GameTrackerModel::setModelFilter);
    connect(m_bar->resetButton(), &QToolButton::clicked, m_model, &GameTrackerModel::resetFilters);
    connect(m_bar->addButton(), &QPushButton::clicked, this, &SessionsSection::addRequested);
    return m_bar;
}

QWidget *SessionsSection::buildEmptyState()
{
    auto *empty = new QWidget;
    empty->setObjectName(QStringLiteral("sessionsEmptyState"));
    empty->setMinimumHeight(160);
    auto *column = new QVBoxLayout(empty);
    column->setSpacing(6);
    column->addStretch(1);
    auto *title = AppStyle::plainLabel(QStringLiteral("No sessions"), font(), AppStyle::secondary());
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *hint = AppStyle::plainLabel(QStringLiteral("Click “Add” to create your first session."), AppStyle::caption(),
                                      AppStyle::secondary());
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addStretch(1);
    return empty;
}

void SessionsSection::showFilters()
{
    const GameTrackerFilters &filters = m_model->filters();
    m_period->setCurrentIndex(m_period->findData(int(filters.period)));
    m_type->setCurrentIndex(m_type->findData(filters.typeFilter ? int(*filters.typeFilter) : -1));
    // setText moves the cursor to the end, so a refresh while the user types in the middle must
    // not write the same text again.
    if (m_modelFilter->text() != filters.modelFilter)
        m_modelFilter->setText(filters.modelFilter);
}

void SessionsSection::refresh() { refresh(m_model->filteredSessions()); }

void SessionsSection::refresh(const QList<GameSession> &filtered)
{
    showFilters();
    // Replacing the rows can change the current row; without the flag that would reach the model
    // as the user's selection.
    m_syncing = true;
    m_rows->setSessions(filtered);
    m_syncing = false;
    const bool any = m_rows->rowCount() > 0;
    m_listHolder->setVisible(any);
    m_emptyState->setVisible(!any);
    // The height and the selection both depend on the new rows, so they follow setSessions.
    m_list->fitHeight();
    showSelection();
}

void SessionsSection::showSelection()
{
    m_syncing = true;
    const auto id = m_model->selectionID();
    // A selected session that the filters hide has no row. The list then shows no selection, but
    // the model keeps the id, and the row is selected again once a refresh brings it back.
    const auto row = id ? m_rows->rowOf(*id) : std::nullopt;
    if (row) {
        const QModelIndex index = m_rows->index(*row);
        m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        m_list->scrollTo(index);
    } else {
        // clear also drops the current row, which clearSelection would leave in place.
        m_list->selectionModel()->clear();
    }
    m_syncing = false;
}

} // namespace quorvel
