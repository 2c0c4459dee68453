/*
 * Builds the tracker tab: a toolbar, an error banner and a scrolling column with summary tiles,
 * the session list and the charts. User actions go to GameTrackerModel, and its signals lead back
 * to rebuild, showSelection or showStoreError, which update the widgets. rebuild() filters the
 * records once and feeds every block from that list. Adding and editing happen in sheets that open
 * without blocking, and the checks on m_addSheet and m_editSheet allow one sheet at a time.
 */
#include "tracker/views/GameTrackerView.h"

#include "tracker/GameTrackerModel.h"
#include "tracker/TrackerFormat.h"
#include "tracker/TrackerSeries.h"
#include "tracker/views/MetricTile.h"
#include "tracker/views/editor/SessionSheet.h"
#include "tracker/views/sessions/SessionsSection.h"
#include "tracker/views/charts/TrackerChartsSection.h"
#include "widgets/controls/CardChrome.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

// The model is created before the body runs because buildToolbar and buildErrorBanner connect to
// it. The widgets must all exist before the first rebuild(), which writes to the tiles, the list,
// the charts and the delete button without null checks.
GameTrackerView::GameTrackerView(ObjectStore *modelContext, QWidget *parent)
    : QWidget(parent), m_model(new GameTrackerModel(modelContext, this))
{
    setObjectName(QStringLiteral("trackerScreen"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(buildToolbar());
    root->addWidget(buildErrorBanner());

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("trackerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // A permanent bar keeps the column's width steady when its content grows past the viewport or
    // shrinks again.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("trackerColumn"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(14);
    column->addWidget(new CardChrome(buildSummary()));
    m_sessions = new SessionsSection(m_model);
    column->addWidget(new CardChrome(m_sessions));
    m_charts = new TrackerChartsSection;
    column->addWidget(m_charts);
    column->addSpacing(8);
    // Takes up spare height in a tall window, so the blocks above are not stretched.
    column->addStretch(1);
    m_scroll->setWidget(content);
    root->addWidget(m_scroll, 1);
    // Charts come into view when the column scrolls or its window grows taller.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, m_charts,
            &TrackerChartsSection::showPendingInView);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, m_charts,
            &TrackerChartsSection::showPendingInView);

    connect(m_sessions, &SessionsSection::addRequested, this, &GameTrackerView::openAddSheet);
    connect(m_sessions, &SessionsSection::editRequested, this, &GameTrackerView::selectAndEdit);
    // Filter and record changes need the full rebuild; a change of selection only updates the
    // button and the list's marking, without filtering again.
    connect(m_model, &GameTrackerModel::filtersChanged, this, &GameTrackerView::rebuild);
    connect(m_model, &GameTrackerModel::sessionsChanged, this, &GameTrackerView::rebuild);
    connect(m_model, &GameTrackerModel::selectionChanged, this, &GameTrackerView::showSelection);
    connect(m_model, &GameTrackerModel::storeErrorChanged, this, &GameTrackerView::showStoreError);

    // The tab's Delete command: the selected session. Text fields keep the key
    // for their own editing, and the list claims it for its row deletion.
    auto *deleteKey = new QShortcut(QKeySequence::Delete, this);
    // Fires only while the focus is inside this view, so the key does not delete a session from
    // elsewhere in the window.
    deleteKey->setContext(Qt::WidgetWithChildrenShortcut);
    connect(deleteKey, &QShortcut::activated, m_model, &GameTrackerModel::deleteSelected);

    // The signals report later changes only, so the first figures and the banner's initial
    // visibility are set by hand.
    rebuild();
    showStoreError();
}

GameTrackerView::~GameTrackerView() = default;

AddEditSessionSheet *GameTrackerView::addSheet() const { return m_addSheet; }
EditSessionSheet *GameTrackerView::editSheet() const { return m_editSheet; }

// The bar has no parent yet; the constructor's layout adopts it. The shortcut belongs to the view
// itself, not to the bar.
QWidget *GameTrackerView::buildToolbar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("trackerToolbar"));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 8, 16, 0);
    row->setSpacing(6);
    row->addStretch(1);
    const QColor ink = palette().color(QPalette::ButtonText);

    m_addButton = new QToolButton;
    m_addButton->setObjectName(QStringLiteral("addSessionButton"));
    m_addButton->setText(QStringLiteral("Add session"));
    m_addButton->setIcon(SymbolGlyph::icon(QStringLiteral("plus"), ink));
    m_addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_addButton->setAutoRaise(true);
    // NativeText writes the key the way the platform does, so the hint matches the user's
    // keyboard.
    m_addButton->setToolTip(QStringLiteral("Add session (%1)")
                                .arg(QKeySequence(QKeySequence::New).toString(QKeySequence::NativeText)));
    row->addWidget(m_addButton);
    auto *addShortcut = new QShortcut(QKeySequence::New, this);
    // Works from anywhere in the window, unlike the Delete shortcut, which needs the focus in this
    // view.
    addShortcut->setContext(Qt::WindowShortcut);
    connect(addShortcut, &QShortcut::activated, this, &GameTrackerView::openAddSheet);
    connect(m_addButton, &QToolButton::clicked, this, &GameTrackerView::openAddSheet);

    m_deleteButton = new QToolButton;
    m_deleteButton->setObjectName(QStringLiteral("deleteSessionButton"));
    m_deleteButton->setText(QStringLiteral("Delete"));
    m_deleteButton->setIcon(SymbolGlyph::icon(QStringLiteral("trash"), AppStyle::red()));
    m_deleteButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_deleteButton->setAutoRaise(true);
    row->addWidget(m_deleteButton);
    // Acts on the model's current selection; showSelection disables the button when there is none.
    connect(m_deleteButton, &QToolButton::clicked, m_model, &GameTrackerModel::deleteSelected);
    return bar;
}

QWidget *GameTrackerView::buildErrorBanner()
{
    m_errorBanner = new QWidget;
    m_errorBanner->setObjectName(QStringLiteral("trackerStoreError"));
    auto *row = new QHBoxLayout(m_errorBanner);
    row->setContentsMargins(16, 8, 16, 0);
    row->setSpacing(8);
    m_errorText = AppStyle::plainLabel(QString(), font(), AppStyle::red());
    m_errorText->setObjectName(QStringLiteral("trackerStoreErrorText"));
    m_errorText->setWordWrap(true);
    // Lets the user select the error text with the mouse and copy it.
    m_errorText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_errorText, 1);
    auto *dismiss = new QToolButton;
    dismiss->setObjectName(QStringLiteral("dismissStoreErrorButton"));
    dismiss->setAutoRaise(true);
    dismiss->setIcon(SymbolGlyph::icon(QStringLiteral("xmark.circle"), palette().color(QPalette::ButtonText)));
    dismiss->setToolTip(QStringLiteral("Dismiss"));
    dismiss->setAccessibleName(QStringLiteral("Dismiss"));
    row->addWidget(dismiss, 0, Qt::AlignTop);
    // The click changes the model and does not hide the banner itself; showStoreError alone
    // decides visibility, from the model's text.
    connect(dismiss, &QToolButton::clicked, m_model, &GameTrackerModel::dismissStoreError);
    return m_errorBanner;
}

QWidget *GameTrackerView::buildSummary()
{
    auto *summary = new QWidget;
    summary->setObjectName(QStringLiteral("summarySection"));
    auto *column = new QVBoxLayout(summary);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(AppStyle::plainLabel(QStringLiteral("Summary"), AppStyle::headline()));
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    // The order of the titles fixes the indexes in m_tiles, and rebuild() writes to tiles 0 to 3
    // by position, so both must change together.
    for (const QString &title : {QStringLiteral("Total Profit"), QStringLiteral("Total Invested"), QStringLiteral("ROI"),
                                 QStringLiteral("ITM (tournaments)")}) {
        auto *tile = new MetricTile(title);
        row->addWidget(tile, 1);
        m_tiles << tile;
    }
    column->addLayout(row);
    return summary;
}

void GameTrackerView::rebuild()
{
    // The records are filtered once per rebuild, with the period start read now,
    // and every block shows that one list.
    const QList<GameSession> filtered = m_model->filteredSessions();
    const TrackerTotals totals = TrackerTotals::of(filtered);
    m_tiles[0]->setValue(TrackerFormat::formatMoney(totals.totalProfit));
    m_tiles[1]->setValue(TrackerFormat::formatMoney(totals.totalInvested));
    // A missing rate shows a dash instead of "0.0%", which keeps "nothing invested" apart from
    // breaking even. One tournament in the money out of eight shows "12.5%" in the next tile.
    m_tiles[2]->setValue(totals.roi ? TrackerFormat::formatPercent(*totals.roi) : QStringLiteral("—"));
    m_tiles[3]->setValue(totals.itmRate ? TrackerFormat::formatPercent(*totals.itmRate) : QStringLiteral("—"));
    m_sessions->refresh(filtered);
    // build() sorts its own copy, so the list handed to the sessions section keeps the model's
    // order.
    m_charts->showSeries(TrackerSeries::build(filtered, m_model->timeZone()));
    // Comes after refresh(), so that the selection is shown on the new rows; a rebuild can also
    // change whether there is a selected session to delete.
    showSelection();
}

void GameTrackerView::showSelection()
{
    m_deleteButton->setEnabled(m_model->selectedSession().has_value());
    m_sessions->showSelection();
}

void GameTrackerView::showStoreError()
{
    const QString error = m_model->storeError();
    m_errorText->setText(error);
    // Empty text means no error, and a hidden banner takes no room in the layout.
    m_errorBanner->setVisible(!error.isEmpty());
}

void GameTrackerView::openAddSheet()
{
    // open() returns at once, so the shortcut or a list signal could ask for a second sheet while
    // one is showing.
    if (m_addSheet || m_editSheet)
        return;
    // The sheet gets a function for the time, not a fixed value, so it can read the model's clock
    // whenever it needs to.
    auto *sheet = new AddEditSessionSheet(m_model->newDraft(), m_model->usedModels(), this,
                                          [model = m_model] { return model->now(); }, m_model->timeZone());
    // The sheet deletes itself on closing. m_addSheet has to become null by then, or the check
    // above would refuse later sheets.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AddEditSessionSheet::committed, m_model, &GameTrackerModel::insertSession);
    m_addSheet = sheet;
    sheet->open();
}

void GameTrackerView::selectAndEdit(const GameSession &session)
{
    // Must come first, because openEditSheet takes the record and its ID from the model's
    // selection. With a sheet already open, the selection still moves but no second sheet appears.
    m_model->setSelectionID(session.id);
    openEditSheet();
}

void GameTrackerView::openEditSheet()
{
    if (m_addSheet || m_editSheet)
        return;
    const auto copy = m_model->editCopy();
    // No copy means there is nothing to edit, and no sheet opens.
    if (!copy)
        return;
    // The ID is fixed when the sheet opens, so a later change of selection cannot send the save to
    // another record. Dereferencing relies on editCopy() giving a record only while something is
    // selected.
    const qint64 storedId = *m_model->selectionID();
    auto *sheet = new EditSessionSheet(*copy, m_model->usedModels(), this, [model = m_model] { return model->now(); },
                                       m_model->timeZone());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &EditSessionSheet::closeRequested, this, &GameTrackerView::closeEditSheet);
    // Applies the edit before closing; the stored ID travels separately from the edited record.
    connect(sheet, &EditSessionSheet::saveRequested, this, [this, storedId](const GameSession &edited) {
        m_model->applyEdit(edited, storedId);
        closeEditSheet();
    });
    m_editSheet = sheet;
    sheet->open();
}

void GameTrackerView::closeEditSheet()
{
    // Serves both cancelling and saving: on a save the edit is already applied, so the Rejected
    // code discards nothing. With no sheet open the call does nothing.
    if (m_editSheet)
        m_editSheet->done(QDialog::Rejected);
}

} // namespace quorvel
