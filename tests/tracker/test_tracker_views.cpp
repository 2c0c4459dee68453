/*
 * Drives the Tracker tab and its session sheets with clicks, keys and menu actions, then checks
 * the model, the SQLite store and what the widgets show. A Tab sets up the view over a store of
 * its own in a temporary folder and with a fixed clock, so tests share no records. Input goes
 * through the view to its model, which writes to the store and updates its records in memory;
 * rows, tiles and charts are then read back. After a sheet is accepted or cancelled, the tests
 * wait until it is gone before they look at the result. Some tests build a sheet alone, without a
 * store.
 */
#include "TrackerTestSupport.h"

#include "store/ObjectStore.h"
#include "tracker/GameTrackerModel.h"
#include "tracker/views/editor/DateTimePicker.h"
#include "tracker/views/editor/EditorBadge.h"
#include "tracker/views/GameTrackerView.h"
#include "tracker/views/editor/IntSelectorField.h"
#include "tracker/views/MetricTile.h"
#include "tracker/views/editor/ModelChip.h"
#include "tracker/views/editor/MoneySelectorField.h"
#include "tracker/views/editor/SessionEditor.h"
#include "tracker/views/sessions/SessionListModel.h"
#include "tracker/views/sessions/SessionListView.h"
#include "tracker/views/editor/SessionSheet.h"
#include "tracker/views/sessions/SessionsSection.h"
#include "tracker/views/charts/TrackerChartsSection.h"
#include "tracker/views/TrackerStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QChartView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace quorvel;
using namespace quorvel::test;
using Chart = TrackerChartsSection::Chart;

namespace {

// The clock of the tests. Seeds are dated relative to it, so they stay in the same filter period
// on whichever day the tests run. The editor's date menus take their newest year and month from it
// too.
const QDateTime kNow = QDateTime(QDate(2025, 6, 15), QTime(14, 30), QTimeZone::systemTimeZone());

// A shown tab with a store file of its own. The order of the members matters: the view uses the
// store, and the store's file lies in `dir`. They are destroyed in reverse, so the view goes first
// and the folder last.
struct Tab {
    QTemporaryDir dir;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<GameTrackerView> view;

    // `rawSql` runs on the file after the seeds are stored, as another program would.
    explicit Tab(const QList<GameSession> &seeds = {}, const QStringList &rawSql = {})
    {
        auto opened = ObjectStore::open(dir.filePath(QStringLiteral("quorvel.sqlite")));
        // A constructor cannot hand back an error, so a failed setup ends the program with its
        // message.
        if (!opened)
            qFatal("store: %s", qPrintable(opened.error()));
        store = std::move(*opened);
        for (GameSession session : seeds)
            store->insertGameSession(session);
        // Runs before the view is built, so the view's first read already meets these changes.
        if (!rawSql.isEmpty()) {
            {
                // The inner block destroys `query` and `db` before removeDatabase is called. Qt
                // warns that the connection is still in use when a copy of it is alive at that
                // point.
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
                db.setDatabaseName(store->path());
                if (!db.open())
                    qFatal("raw connection");
                for (const QString &sql : rawSql) {
                    QSqlQuery query(db);
                    if (!query.exec(sql))
                        qFatal("%s", qPrintable(sql));
                }
                db.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("other"));
        }
        view = std::make_unique<GameTrackerView>(store.get());
        // Replaces the running clock, so that periods and the date of a new session can be
        // predicted.
        view->model()->setClock([] { return kNow; }, QTimeZone::systemTimeZone());
        view->resize(1100, 800);
        view->show();
        // Geometry, focus and visibility can be checked only once the window is on screen.
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    }

    GameTrackerModel *model() const { return view->model(); }
    SessionListView *list() const { return view->sessionsSection()->list(); }
    // Finds a child at whatever depth by its object name. The callers use the result without a
    // null check, so the object names in the views have to stay as the tests spell them.
    template <class T>
    T *find(const char *name) const
    {
        return view->findChild<T *>(QString::fromLatin1(name));
    }
    // The texts come in the order of the tiles, the total profit first.
    QStringList tileValues() const
    {
        QStringList values;
        for (MetricTile *tile : view->summaryTiles())
            values << tile->value();
        return values;
    }
    int rowCount() const { return view->sessionsSection()->rows()->rowCount(); }
    // The rectangle is in viewport coordinates, which is why clicks on a row are sent to the
    // viewport and not to the list itself.
    QRect rowRect(int row) const { return list()->visualRect(list()->model()->index(row, 0)); }
};

// Everything the tab shows over its records: the rows, the tiles and, for each
// chart, its categories, the labels on its axis and its plotted values.
QStringList shownState(const GameTrackerView &view)
{
    QStringList state;
    const SessionListModel *rows = view.sessionsSection()->rows();
    for (int row = 0; row < rows->rowCount(); ++row)
        state << rows->data(rows->index(row)).toString();
    for (MetricTile *tile : view.summaryTiles())
        state << tile->value();
    TrackerChartsSection *charts = view.chartsSection();
    // Casts 0 to 5 to Chart. A further chart would not be compared until this count is raised.
    for (int i = 0; i < 6; ++i) {
        QStringList values;
        // Twelve significant digits hide differences in the last bits, which can arise when the
        // same amounts are added in another order.
        for (double value : charts->plottedValues(Chart(i)))
            values << QString::number(value, 'g', 12);
        state << charts->categories(Chart(i)).join(QLatin1Char('|')) << charts->shownLabels(Chart(i)).join(QLatin1Char('|'))
              << values.join(QLatin1Char('|'));
    }
    return state;
}

// Replaces the text as a user would: with everything selected, the first key overwrites the old
// value. Key clicks pass the box's validator and emit textEdited, which setText does not do.
void typeInto(QLineEdit *box, const QString &text)
{
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, text);
}

// Whether a pixel within two of `at` has about `color`.
bool hasColorNear(const QImage &image, const QPointF &at, const QColor &color)
{
    // Looks at a square of 5×5 pixels, because rounding and anti-aliasing can move a thin line off
    // its computed point.
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            const QPoint p = at.toPoint() + QPoint(dx, dy);
            // Points past the edge of the picture are passed over, since pixelColor needs a valid
            // position.
            if (!image.rect().contains(p))
                continue;
            const QColor pixel = image.pixelColor(p);
            // A channel may differ by less than 30, which allows for the blending at the edge of a
            // line.
            if (std::abs(pixel.red() - color.red()) < 30 && std::abs(pixel.green() - color.green()) < 30
                && std::abs(pixel.blue() - color.blue()) < 30)
                return true;
        }
    }
    return false;
}

} // namespace

class TestTrackerViews : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the tests. The locale is fixed because texts such as "1,234.5" are compared
    // literally, and test mode keeps standard paths away from the user's files.
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void emptyTab()
    {
        Tab tab;
        // Sums over no sessions are a plain 0, while the two rates have nothing to divide by and
        // show a dash.
        QCOMPARE(tab.tileValues(), (QStringList{"0", "0", "—", "—"}));
        QVERIFY(!tab.find<QToolButton>("deleteSessionButton")->isEnabled());
        QVERIFY(tab.find<QWidget>("sessionsEmptyState")->isVisible());
        QVERIFY(!tab.list()->isVisible());
        TrackerChartsSection *charts = tab.view->chartsSection();
        for (Chart chart : {Chart::bankroll, Chart::profitByModel, Chart::winRateByMonth, Chart::roiByModel,
                            Chart::sessionsPerMonth})
            QVERIFY2(charts->plottedValues(chart).isEmpty(), qPrintable(TrackerChartsSection::titles().at(chart)));
        // The buy-in chart is the exception among the six: its buckets are fixed, so it plots
        // eight zeros instead of nothing.
        QCOMPARE(charts->plottedValues(Chart::buyInDistribution), QList<double>(8, 0.0));
        QCOMPARE(charts->categories(Chart::buyInDistribution).first(), QStringLiteral("0–5.00"));
        QVERIFY(!tab.find<QWidget>("trackerStoreError")->isVisible());
    }

    void tileTextsShrinkBeforeTheyAreCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("cut");
        QTest::newRow("title on two lines") << "ITM (tournaments)" << 2 << 2 << false;
        // These 17 characters do not fit on one line even at the smallest scale, so the text ends
        // in an ellipsis.
        QTest::newRow("long value on one line") << "-1,234,567,890.12" << 1 << 1 << true;
        QTest::newRow("short value") << "0" << 1 << 1 << false;
    }

    void tileTextsShrinkBeforeTheyAreCut()
    {
        QFETCH(QString, text);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, cut);
        QFont font;
        font.setPixelSize(20);
        // Wide enough for the longest word of the title at 0.85 of its size only.
        const double width = QFontMetricsF(font).horizontalAdvance(QStringLiteral("(tournaments)")) * 0.9;
        // The width is 0.9 of the longest word. At a scale of 0.85 the word fits, so the title has
        // to shrink but need not be cut.
        const MetricTile::FittedText fitted = MetricTile::fit(text, font, width, maxLines);
        QCOMPARE(fitted.lines.size(), lines);
        // 0.85 is the lower limit for shrinking; the small allowance is for rounding.
        QVERIFY(fitted.scale >= 0.85 - 1e-9);
        QCOMPARE(fitted.lines.join(QLatin1Char(' ')).contains(QStringLiteral("…")), cut);
        if (!cut)
            QCOMPARE(fitted.lines.join(QLatin1Char(' ')), text);
        // The single "0" fits at full size. The two longer texts have to be tried smaller, also
        // the one that is cut in the end.
        if (text.size() > 1)
            QVERIFY(fitted.scale < 1.0);
    }

    void addingThroughTheSheet()
    {
        Tab tab({cashGame(10, 20, kNow.addDays(-5))});
        tab.model()->setSelectionID(tab.model()->allSessions().first().id);
        // Remembered so that the cancelled sheet can be shown to leave the selection alone.
        const qint64 previous = *tab.model()->selectionID();

        // Cancel stores nothing and keeps the selection.
        QTest::keySequence(tab.view.get(), QKeySequence::New);
        AddEditSessionSheet *sheet = tab.view->addSheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(sheet->width(), SessionSheet::sheetWidth);
        QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        // addSheet() is null once the sheet is gone. That may take a turn of the event loop, hence
        // the waiting check.
        QTRY_VERIFY(!tab.view->addSheet());
        QCOMPARE(tab.model()->allSessions().size(), 1);
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(previous));

        QTest::mouseClick(tab.find<QToolButton>("addSessionButton"), Qt::LeftButton);
        sheet = tab.view->addSheet();
        QVERIFY(sheet);
        SessionEditor *editor = sheet->editor();
        // The Invested box has the keyboard when the sheet is up.
        QTRY_COMPARE(QApplication::focusWidget(), editor->investedField()->textBox());
        QTest::keyClicks(editor->investedField()->textBox(), QStringLiteral("20"));
        // A comma is accepted as the decimal separator although the locale is English: the text is
        // read as 35.5.
        typeInto(editor->cashOutField()->textBox(), QStringLiteral("35,5"));
        QCOMPARE(editor->session().cashOut, 35.5);
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!tab.view->addSheet());

        // The new session becomes the selected one, which is how it is found here.
        const auto added = tab.model()->selectedSession();
        QVERIFY(added);
        QCOMPARE(added->invested, 20.0);
        QCOMPARE(added->cashOut, 35.5);
        // The date comes from the model's clock and not from the system, so it can be compared
        // exactly.
        QCOMPARE(added->date, kNow);
        QVERIFY(tab.find<QToolButton>("deleteSessionButton")->isEnabled());
        // The list runs by date, and the seeded game is five days older, so the new one is in row
        // 1.
        QCOMPARE(tab.list()->currentIndex().row(), 1);
        // The seed's 10 and the new 35.5 - 20 = 15.5 make 25.5.
        QCOMPARE(tab.tileValues().first(), QStringLiteral("25.5"));
    }

    void editingFromTheList()
    {
        Tab tab({cashGame(10, 20, kNow.addDays(-5)), cashGame(30, 0, kNow.addDays(-2))});
        // Row 0 is selected first, so that the double click on row 1 has a selection to move.
        tab.model()->setSelectionID(tab.model()->allSessions().first().id);
        const GameSession second = tab.model()->allSessions().at(1);

        // A double click on a row that is not selected selects it and edits it.
        QTest::mouseDClick(tab.list()->viewport(), Qt::LeftButton, {}, tab.rowRect(1).center());
        EditSessionSheet *sheet = tab.view->editSheet();
        QVERIFY(sheet && sheet->isVisible());
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(second.id));
        QCOMPARE(sheet->draft().invested, 30.0);
        typeInto(sheet->editor()->cashOutField()->textBox(), QStringLiteral("99"));
        QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!tab.view->editSheet());
        // Closing drops the draft: the typed 99 is not in the store, which still has 0.
        QCOMPARE(tab.store->gameSession(second.id)->cashOut, 0.0);

        // The context menu's Edit, then Save with its shortcut.
        std::unique_ptr<QMenu> menu(tab.list()->makeContextMenu(1));
        // Edit is the menu's first action. The test calls makeContextMenu itself and owns the menu
        // it gets back.
        menu->actions().first()->trigger();
        sheet = tab.view->editSheet();
        QVERIFY(sheet);
        typeInto(sheet->editor()->cashOutField()->textBox(), QStringLiteral("99"));
        sheet->editor()->modelField()->setFocus();
        // Two spaces count as a name: they have to reach the store as typed, neither trimmed nor
        // turned into no name.
        QTest::keyClicks(sheet->editor()->modelField(), QStringLiteral("  "));
        // Shortcuts work only in the active window, so the sheet is made active and waited for
        // before Save is pressed.
        sheet->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(sheet));
        QTest::keySequence(sheet, QKeySequence::Save);
        QTRY_VERIFY(!tab.view->editSheet());
        // Read from the store and not from the model, so this shows that the edit was really
        // written.
        const auto stored = tab.store->gameSession(second.id);
        QCOMPARE(stored->cashOut, 99.0);
        QCOMPARE(stored->modelName, std::optional<QString>(QStringLiteral("  ")));
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(second.id));
        // After the colon come the space of the label and the two typed ones.
        QVERIFY(tab.list()->model()->data(tab.list()->model()->index(1, 0)).toString().contains(QStringLiteral("Model:   ")));
    }

    void deleteKeyWhereTheFocusIs()
    {
        Tab tab({cashGame(1, 0, kNow.addDays(-3)), cashGame(2, 0, kNow.addDays(-2)), cashGame(3, 0, kNow.addDays(-1))});
        tab.model()->setSelectionID(tab.model()->allSessions().at(2).id);

        // Inside the model filter the key edits the text and deletes nothing.
        QLineEdit *filter = tab.find<QLineEdit>("modelFilterField");
        filter->setFocus();
        QTest::keyClicks(filter, QStringLiteral("abc"));
        // Delete removes the character after the cursor, so the cursor goes to the front and "abc"
        // becomes "bc".
        filter->setCursorPosition(0);
        QTest::keyClick(filter, Qt::Key_Delete);
        QCOMPARE(filter->text(), QStringLiteral("bc"));
        QCOMPARE(tab.model()->allSessions().size(), 3);
        filter->clear();
        // clear() emits textChanged but not textEdited. Setting the model's filter directly makes
        // sure the list is full again, whichever signal the bar listens to.
        tab.model()->setModelFilter(QString());

        // Elsewhere in the tab it deletes the selected session.
        QComboBox *period = tab.find<QComboBox>("periodMenu");
        // The period menu has no use for the Delete key itself, so the key is left to the tab.
        period->setFocus();
        QTest::keyClick(period, Qt::Key_Delete);
        QCOMPARE(tab.model()->allSessions().size(), 2);
        // After a delete nothing is selected. A neighbour that became selected could be deleted by
        // a second key press without being chosen.
        QVERIFY(!tab.model()->selectionID());

        // In the list, Backspace deletes the selected row too.
        tab.list()->setFocus();
        // The click selects the row and gives Backspace something to act on.
        QTest::mouseClick(tab.list()->viewport(), Qt::LeftButton, {}, tab.rowRect(0).center());
        QCOMPARE(tab.model()->selectedSession()->invested, 1.0);
        QTest::keyClick(tab.list(), Qt::Key_Backspace);
        QCOMPARE(tab.model()->allSessions().size(), 1);
        // The sessions with 3 and then 1 invested are gone, so the middle one is left.
        QCOMPARE(tab.model()->allSessions().first().invested, 2.0);
        QVERIFY(!tab.model()->selectionID());
    }

    void filterBarAndReset()
    {
        QList<GameSession> seeds{cashGame(1, 0, kNow.addDays(-100)), tournament(1, 3, kNow.addDays(-10)),
                                 named(cashGame(2, 5, kNow.addDays(-1)), QStringLiteral("GTO"))};
        Tab tab(seeds);
        QCOMPARE(tab.rowCount(), 3);
        QComboBox *period = tab.find<QComboBox>("periodMenu");
        QComboBox *type = tab.find<QComboBox>("typeMenu");
        // One entry for each of the four periods.
        QCOMPARE(period->count(), 4);
        QCOMPARE(type->itemText(0), QStringLiteral("All types"));
        period->setCurrentIndex(3); // no activated signal: set through the model like a user choice
        // Index 3 is "Last 30d". The game of 100 days ago drops out, those of 10 days and 1 day
        // ago stay.
        emit period->activated(3);
        QCOMPARE(tab.rowCount(), 2);
        // activated is emitted by hand again, and the tournament is the one session left.
        emit type->activated(type->findText(QStringLiteral("Tournament")));
        QCOMPARE(tab.rowCount(), 1);
        // The filters apply together: the tournament has no model name and the GTO game is a cash
        // game, so nothing passes.
        typeInto(tab.find<QLineEdit>("modelFilterField"), QStringLiteral("gto"));
        QCOMPARE(tab.rowCount(), 0);
        QVERIFY(tab.find<QWidget>("sessionsEmptyState")->isVisible());
        QCOMPARE(tab.tileValues(), (QStringList{"0", "0", "—", "—"}));

        // Selects the oldest session, which the filters hide at this moment. The reset has to keep
        // that selection.
        tab.model()->setSelectionID(tab.model()->allSessions().first().id);
        QTest::mouseClick(tab.find<QToolButton>("resetFiltersButton"), Qt::LeftButton);
        // The widgets are checked as well as the rows, since a reset has to reach both the model
        // and the three controls.
        QCOMPARE(period->currentText(), QStringLiteral("All"));
        QCOMPARE(type->currentText(), QStringLiteral("All types"));
        QVERIFY(tab.find<QLineEdit>("modelFilterField")->text().isEmpty());
        QCOMPARE(tab.rowCount(), 3);
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(tab.model()->allSessions().first().id));
    }

    void rowsAndListHeight()
    {
        Tab tab(seededSessions(kNow));
        QCOMPARE(tab.rowCount(), 12);
        // Twelve rows need more than the maximum height, so the list stops growing there and
        // scrolls inside itself.
        QCOMPARE(tab.list()->height(), SessionListView::maximumListHeight);
        QVERIFY(tab.list()->verticalScrollBar()->maximum() > 0);
        // Oldest first.
        const auto &rows = tab.view->sessionsSection()->rows()->sessions();
        QVERIFY(std::is_sorted(rows.begin(), rows.end(),
                               [](const GameSession &a, const GameSession &b) { return a.date < b.date; }));

        // A tournament without a place keeps the Place line and shows a dash in it.
        GameSession noPlace = tournament(std::nullopt, 3);
        noPlace.entrants = 50;
        QCOMPARE(SessionListModel::detailTexts(noPlace),
                 (QStringList{"Invested: 10", "Cash out: 0", "Place: —", "Entrants: 50", "Prize places: 3"}));
        GameSession cash = cashGame(1234.5, 0);
        // A cash game may still carry a place from an earlier change of type. It is not shown, and
        // neither is an empty model name.
        cash.place = 3;
        cash.modelName = QString();
        QCOMPARE(SessionListModel::detailTexts(cash), (QStringList{"Invested: 1,234.5", "Cash out: 0"}));

        Tab few({cashGame(1, 2)});
        // A single row would need less than the minimum height, so the list stays at that minimum.
        QCOMPARE(few.list()->height(), SessionListView::minimumListHeight);
    }

    void contextMenuDeleteKeepsAnotherSelection()
    {
        Tab tab({cashGame(1, 0, kNow.addDays(-3)), cashGame(2, 0, kNow.addDays(-2))});
        const qint64 kept = tab.model()->allSessions().at(1).id;
        // The second session is selected and the menu is opened on the first, so deleting by
        // selection would remove the wrong one.
        tab.model()->setSelectionID(kept);
        // A real right-button press on the first row, through the window as the
        // system delivers it, opens the row's menu.
        const QPoint onRow = tab.list()->viewport()->mapTo(tab.view.get(), tab.rowRect(0).center());
        QTest::mousePress(tab.view->windowHandle(), Qt::RightButton, {}, onRow);
        QTRY_VERIFY(qobject_cast<QMenu *>(QApplication::activePopupWidget()));
        // The popup is fetched again after the wait, because QTRY_VERIFY only tests its condition
        // and keeps no result.
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QTest::mouseRelease(tab.view->windowHandle(), Qt::RightButton, {}, onRow);
        // Letting go of the right button must not close the menu or trigger an entry.
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->objectName(), QStringLiteral("sessionContextMenu"));
        QStringList texts;
        for (QAction *action : menu->actions())
            texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
        QCOMPARE(texts, (QStringList{"Edit", "|", "Delete"}));
        // Opening a menu on another row does not move the selection.
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(kept));
        // Clicks the place where the last entry, Delete, is drawn and so goes through the menu's
        // own mouse handling.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().last()).center());
        QTRY_COMPARE(tab.model()->allSessions().size(), 1);
        QCOMPARE(tab.model()->selectionID(), std::optional<qint64>(kept));
        // The kept session moves up from row 1 to row 0, and the current row follows it.
        QCOMPARE(tab.list()->currentIndex().row(), 0);
    }

    // The tab applies its own writes to the records in memory: after each of
    // them it shows what a tab opened afresh on the same store shows.
    void eachChangeShowsWhatAFreshReadShows()
    {
        Tab tab(seededSessions(kNow));
        GameTrackerModel *model = tab.model();
        // Compares twice: the records in memory with those in the store, then the visible rows,
        // tiles and charts with those of a new view over the same store. `step` names the change
        // in the failure message. A failed check returns only from this lambda.
        const auto check = [&](const char *step) {
            // Lets updates that were put off to the event loop happen before the state is read.
            QApplication::processEvents();
            const auto stored = tab.store->gameSessions();
            QVERIFY(stored);
            QVERIFY2(model->allSessions() == *stored, step);
            GameTrackerView fresh(tab.store.get());
            fresh.model()->setClock([] { return kNow; }, QTimeZone::systemTimeZone());
            // The new view starts without filters, so it takes over those of the tab; otherwise it
            // would show other rows.
            fresh.model()->setPeriod(model->filters().period);
            fresh.model()->setTypeFilter(model->filters().typeFilter);
            fresh.model()->setModelFilter(model->filters().modelFilter);
            fresh.resize(1100, 800);
            fresh.show();
            QVERIFY(QTest::qWaitForWindowExposed(&fresh));
            QCOMPARE(shownState(*tab.view), shownState(fresh));
        };

        // Same moment as a stored record: it goes after it, as the store orders them.
        GameSession sameMoment = model->allSessions().at(3);
        // The copy keeps the date of record 3 and gets an amount of its own, by which it can be
        // recognised afterwards.
        sameMoment.invested = 77;
        sameMoment.modelName = QStringLiteral("New model");
        model->insertSession(sameMoment);
        check("insert at a stored record's moment");
        // Index 4 is directly after the original at index 3.
        QCOMPARE(model->allSessions().at(4).invested, 77.0);

        // A link to a log line that does not exist is stored as none.
        GameSession earliest = cashGame(5, 50, kNow.addYears(-2));
        earliest.relatedLog = 424242;
        model->insertSession(earliest);
        check("insert before every other record");
        QCOMPARE(model->allSessions().first().relatedLog, std::nullopt);

        model->setSelectionID(model->allSessions().at(1).id);
        // The edit works on a copy. The model's records change only when applyEdit is called with
        // the copy and the ID it belongs to.
        auto copy = model->editCopy();
        // Changes the date, type, places and model in one step, so the order of the rows, the
        // tiles and the charts by model and month have to follow together.
        copy->date = kNow;
        copy->type = GameSession::GameType::tournament;
        copy->place = 3;
        copy->prizePlaces = 5;
        copy->modelName = QStringLiteral("exploit-7");
        model->applyEdit(*copy, *model->selectionID());
        check("an edit that moves a record to the end");

        model->deleteSession(model->allSessions().at(2));
        check("a row's context menu Delete");
        model->setTypeFilter(GameSession::GameType::cash);
        check("a filter change");
        // The offsets 0 and 2 count within the filtered list and not within all sessions, which is
        // why that list is passed along with them.
        model->deleteAtOffsets({0, 2}, model->filteredSessions());
        check("the list's deletion of two rows");
        model->setSelectionID(model->filteredSessions().at(1).id);
        copy = model->editCopy();
        // The list shows cash games only at this point, so the edited session has to leave it
        // although it stays in the store.
        copy->type = GameSession::GameType::tournament;
        model->applyEdit(*copy, *model->selectionID());
        check("an edit that leaves the filter");
        model->deleteSelected();
        check("the toolbar's Delete");
    }

    // The charts below the fold take an edit when they are scrolled to: what
    // they show then equals a tab opened afresh on the same store.
    void aChartOutOfSightShowsTheEditOnceScrolledTo()
    {
        Tab tab(seededSessions(kNow));
        GameSession added = cashGame(120, 20, kNow.addDays(-1));
        added.modelName = QStringLiteral("Late model");
        tab.model()->insertSession(added);
        // The new view has no selection, so this one is cleared for the pictures to match.
        tab.model()->setSelectionID(std::nullopt);
        // This Tab brings an empty store, but its view is replaced by one over the store of `tab`.
        // `tab` is declared first and therefore outlives that view.
        Tab fresh;
        fresh.view = std::make_unique<GameTrackerView>(tab.store.get());
        fresh.model()->setClock([] { return kNow; }, QTimeZone::systemTimeZone());
        fresh.view->resize(1100, 800);
        fresh.view->show();
        QVERIFY(QTest::qWaitForWindowExposed(fresh.view.get()));
        // Scrolls to the bottom, lets the charts catch up and only then takes their pictures. Both
        // tabs go through the same steps, so a difference comes from the charts.
        const auto pictures = [](Tab &shown) {
            QScrollBar *bar = shown.view->scrollArea()->verticalScrollBar();
            bar->setValue(bar->maximum());
            QApplication::processEvents();
            QList<QImage> images;
            for (Chart chart : {Chart::roiByModel, Chart::buyInDistribution, Chart::sessionsPerMonth}) {
                // The charts carry their enum number in the object name, "chart" followed by the
                // value.
                QWidget *view = shown.view->chartsSection()->findChild<QWidget *>(QStringLiteral("chart%1").arg(int(chart)));
                // Grabs the area through the whole view, so the chart is pictured as it lies on
                // the page after scrolling.
                images << shown.view->grab(QRect(view->mapTo(shown.view.get(), QPoint(0, 0)), view->size())).toImage();
            }
            return images;
        };
        // QImage compares pixel by pixel, so both views need the same size, clock and records.
        QCOMPARE(pictures(tab), pictures(fresh));
    }

    // One record of a type this version does not know hides no other record.
    void anUndecodableRecordIsNamedAndTheRestShown()
    {
        // The eight seeds get the IDs 1 to 8 in a new file, so the row added by SQL is game 9, as
        // the message says.
        Tab tab(seededSessions(kNow).mid(0, 8),
                {QStringLiteral("INSERT INTO game_session (date, type, invested, cash_out) "
                                "VALUES (1717236000000, 'Sit&Go', 5, 0)")});
        QCOMPARE(tab.rowCount(), 8);
        QVERIFY(!tab.find<QWidget>("sessionsEmptyState")->isVisible());
        QLabel *error = tab.find<QLabel>("trackerStoreErrorText");
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().contains(QStringLiteral("Stored game 9 has an unknown game type \"Sit&Go\"")),
                 qPrintable(error->text()));
        // The charts are still drawn from the eight readable records.
        QCOMPARE(tab.view->chartsSection()->plottedValues(Chart::sessionsPerMonth).size(), 4);
    }

    // A tournament in the new-session sheet at the real window size: every card
    // shows whole, nothing scrolls inside the sheet, and every typed value is stored.
    void newTournamentSheetShowsAndStoresEverything()
    {
        Tab tab;
        QTest::mouseClick(tab.find<QToolButton>("addSessionButton"), Qt::LeftButton);
        AddEditSessionSheet *sheet = tab.view->addSheet();
        QVERIFY(sheet);
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        SessionEditor *editor = sheet->editor();
        auto *type = editor->findChild<QComboBox *>(QStringLiteral("editorTypeMenu"));
        type->setFocus();
        // Down moves the type from cash to the next entry, tournament, as a user at the keyboard
        // would.
        QTest::keyClick(type, Qt::Key_Down);
        QCOMPARE(editor->session().type, GameSession::GameType::tournament);
        // Laid out anew: the Notes card sits under the Tournament card.
        auto *card = editor->findChild<QWidget *>(QStringLiteral("tournamentCard"));
        QTRY_VERIFY(card->isVisible() && editor->notesField()->mapTo(editor, QPoint(0, 0)).y() > card->geometry().bottom());
        QTest::qWait(50); // the sheet fits itself to the new layout

        auto *scroll = sheet->findChild<QScrollArea *>(QStringLiteral("sheetScroll"));
        // Moves the field's rectangle into viewport coordinates; it passes only if no edge of the
        // field is cut off.
        const auto shownWhole = [&](QWidget *field) {
            const QRect inView(field->mapTo(scroll->viewport(), QPoint(0, 0)), field->size());
            return scroll->viewport()->rect().contains(inView);
        };
        QVERIFY(shownWhole(editor->notesField()));
        QVERIFY(shownWhole(editor->modelField()));
        // A scroll range that ends at 0 means the form fits without scrolling.
        QCOMPARE(scroll->verticalScrollBar()->maximum(), 0);
        // The sheet may not grow taller than the window it belongs to.
        QVERIFY(sheet->height() <= tab.view->window()->height());
        // The button lies outside the scrolled form, so its place in the sheet is checked
        // separately.
        QVERIFY(sheet->rect().contains(QRect(sheet->addButton()->mapTo(sheet, QPoint(0, 0)), sheet->addButton()->size())));

        // The five numbers all differ, so a value stored in the wrong field would be noticed.
        typeInto(editor->investedField()->textBox(), QStringLiteral("55"));
        typeInto(editor->cashOutField()->textBox(), QStringLiteral("120"));
        typeInto(editor->placeField()->textBox(), QStringLiteral("4"));
        typeInto(editor->entrantsField()->textBox(), QStringLiteral("180"));
        typeInto(editor->prizePlacesField()->textBox(), QStringLiteral("27"));
        // The text fields are clicked and not just given focus, so the click has to reach them
        // where they are drawn.
        QTest::mouseClick(editor->modelField(), Qt::LeftButton);
        QTest::keyClicks(editor->modelField(), QStringLiteral("GTO v2"));
        // A text edit receives the mouse through its viewport, so that is where the click goes.
        QTest::mouseClick(editor->notesField()->viewport(), Qt::LeftButton);
        QTest::keyClicks(editor->notesField()->viewport(), QStringLiteral("Deep run"));
        QTest::mouseClick(sheet->addButton(), Qt::LeftButton);
        QTRY_VERIFY(!tab.view->addSheet());

        // The sheet has closed and the new session is selected, so its ID leads to the stored
        // record.
        const auto stored = tab.store->gameSession(*tab.model()->selectionID());
        QVERIFY(stored);
        QCOMPARE(stored->type, GameSession::GameType::tournament);
        QCOMPARE(stored->invested, 55.0);
        QCOMPARE(stored->cashOut, 120.0);
        QCOMPARE(stored->place, std::optional<qint64>(4));
        QCOMPARE(stored->entrants, std::optional<qint64>(180));
        QCOMPARE(stored->prizePlaces, std::optional<qint64>(27));
        QCOMPARE(stored->modelName, std::optional<QString>(QStringLiteral("GTO v2")));
        QCOMPARE(stored->notes, std::optional<QString>(QStringLiteral("Deep run")));
    }

    void failedSaveIsShownInTheTab()
    {
        Tab tab({cashGame(1, 0, kNow.addDays(-3))});
        // A second connection refuses every new game, as a full disk would.
        {
            // The trigger is part of the database file, so it also stops inserts made through the
            // store's own connection. As in Tab, the block ends `query` and `db` before the
            // connection is removed.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuse"));
            db.setDatabaseName(tab.store->path());
            QVERIFY(db.open());
            QSqlQuery query(db);
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON game_session "
                                              "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END")));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refuse"));
        tab.view->openAddSheet();
        QTest::mouseClick(tab.view->addSheet()->addButton(), Qt::LeftButton);
        // The sheet closes although nothing could be stored; the failure is reported in the tab
        // behind it.
        QTRY_VERIFY(!tab.view->addSheet());
        QLabel *error = tab.find<QLabel>("trackerStoreErrorText");
        QVERIFY(error->isVisible());
        QVERIFY2(error->text().contains(QStringLiteral("database or disk is full")), qPrintable(error->text()));
        // The refused session must not stay in memory either, so the seeded row is alone.
        QCOMPARE(tab.rowCount(), 1);
        QTest::mouseClick(tab.find<QToolButton>("dismissStoreErrorButton"), Qt::LeftButton);
        // The label is hidden along with the bar it sits in once the error is dismissed.
        QVERIFY(!error->isVisible());
    }

    void chartsWithSessions()
    {
        // The three games differ in month, buy-in and result, and two names differ only in case,
        // so the six charts can be checked with one set.
        QList<GameSession> seeds{named(cashGame(0, 10, QDateTime(QDate(2023, 12, 20), QTime(20, 0))), QStringLiteral("Alpha")),
                                 named(cashGame(30, 0, QDateTime(QDate(2024, 1, 5), QTime(20, 0))), QStringLiteral("alpha")),
                                 named(cashGame(500, 600, QDateTime(QDate(2024, 1, 6), QTime(20, 0))), QStringLiteral("Beta"))};
        Tab tab(seeds);
        TrackerChartsSection *charts = tab.view->chartsSection();
        // Results of +10, -30 and +100 give running totals of 10, -20 and 80.
        QCOMPARE(charts->plottedValues(Chart::bankroll), (QList<double>{10, -20, 80}));
        // Capitals come before lower case in character code, so "alpha" is last and separate from
        // "Alpha".
        QCOMPARE(charts->categories(Chart::profitByModel), (QStringList{"Alpha", "Beta", "alpha"}));
        QCOMPARE(charts->plottedValues(Chart::profitByModel), (QList<double>{10, 100, -30}));
        // The colour of a bar follows the sign of its value.
        QCOMPARE(charts->markColors(Chart::profitByModel),
                 (QList<QColor>{TrackerStyle::gain(), TrackerStyle::gain(), TrackerStyle::loss()}));
        QCOMPARE(charts->categories(Chart::winRateByMonth), (QStringList{"2023-12", "2024-01"}));
        // December has one win in one game, January one in two.
        QCOMPARE(charts->plottedValues(Chart::winRateByMonth), (QList<double>{1.0, 0.5}));
        // "Alpha" invested nothing and gets 0, "Beta" made 100 on 500, and "alpha" lost its whole
        // 30.
        QCOMPARE(charts->plottedValues(Chart::roiByModel), (QList<double>{0, 0.2, -1}));
        // 0 falls into the first bucket, 30 into 25–50 at index 3, and 500 is the lower edge of
        // the last.
        QCOMPARE(charts->plottedValues(Chart::buyInDistribution), (QList<double>{1, 0, 0, 1, 0, 0, 0, 1}));
        QCOMPARE(charts->plottedValues(Chart::sessionsPerMonth), (QList<double>{1, 2}));
        QCOMPARE(charts->shownLabels(Chart::sessionsPerMonth), (QStringList{"2023-12", "2024-01"}));

        // The bankroll line turns from green to red where it crosses zero: just
        // above and just below the crossing between the first two games.
        QChartView *bankroll = charts->chartView(Chart::bankroll);
        const QImage picture = bankroll->grab().toImage();
        // The horizontal axis is in milliseconds since the epoch, so a game's date is converted
        // before it is mapped to a point.
        const QPointF from = bankroll->chart()->mapToPosition(QPointF(double(seeds[0].date.toMSecsSinceEpoch()), 10));
        const QPointF to = bankroll->chart()->mapToPosition(QPointF(double(seeds[1].date.toMSecsSinceEpoch()), -20));
        // Walks along the straight line between the two games. From 10 to -20 is a span of 30, so
        // the value 3 lies 7/30 of the way and -3 lies 13/30.
        const auto onLine = [&](double value) { return from + (to - from) * ((10 - value) / 30); };
        QVERIFY2(hasColorNear(picture, onLine(3), TrackerStyle::gain()), "green just above zero");
        QVERIFY2(hasColorNear(picture, onLine(-3), TrackerStyle::loss()), "red just below zero");
        // Green must also be absent here, which shows that the colour changes at zero and not
        // further down.
        QVERIFY(!hasColorNear(picture, onLine(-3), TrackerStyle::gain()));

        // The filters reach the charts.
        tab.model()->setModelFilter(QStringLiteral("beta"));
        // The running total starts again over the filtered games: 600 - 500 = 100, without the 80
        // reached before.
        QCOMPARE(charts->plottedValues(Chart::bankroll), (QList<double>{100}));
    }

    // At the real window size every bar of the model and buy-in charts has a
    // label of its own, also two names that elide alike, and the pointer over a
    // bar shows its full name and value.
    void everyBarIsIdentifiable()
    {
        const QStringList models{"Exploitative strategy version 1", "Exploitative strategy version 2", "GTO v2",
                                 "Base rules", "exploit-7", "Short-stack push/fold chart"};
        // One amount for each of the eight buy-in buckets, so that chart has eight filled bars to
        // label.
        const QList<double> buyIns{1, 7, 20, 30, 60, 120, 300, 600};
        QList<GameSession> seeds;
        // Eight sessions go round six models, so the first two get a second session. The profit is
        // 10, 20 and so on up to 80.
        for (int i = 0; i < buyIns.size(); ++i)
            seeds << named(cashGame(buyIns[i], buyIns[i] + 10 * (i + 1), kNow.addDays(-i - 1)), models[i % models.size()]);
        Tab tab(seeds);
        TrackerChartsSection *charts = tab.view->chartsSection();
        for (Chart chart : {Chart::profitByModel, Chart::roiByModel, Chart::buyInDistribution}) {
            const QStringList shown = charts->shownLabels(chart);
            // Equal counts show that no label was left out, and the set below that no two labels
            // read the same.
            QCOMPARE(shown.size(), charts->categories(chart).size());
            QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()).size(), shown.size());
        }

        // The pointer over the second long name's bar (two sessions: 20 + 80).
        QChartView *view = charts->chartView(Chart::profitByModel);
        // The bar has to be on screen before the pointer can be placed on it.
        tab.view->scrollArea()->ensureWidgetVisible(view);
        QApplication::processEvents();
        const int index = int(charts->categories(Chart::profitByModel).indexOf(models[1]));
        const double value = charts->plottedValues(Chart::profitByModel).at(index);
        QCOMPARE(charts->barToolTip(Chart::profitByModel, index), models[1] + QStringLiteral(": 100"));
        // A bar stands at its category's index on the horizontal axis, and half its value is a
        // point in the middle of the bar.
        const QPointF onBar = view->chart()->mapToPosition(QPointF(index, value / 2), view->chart()->series().first());
        const QPoint inWindow = view->viewport()->mapTo(tab.view.get(), view->mapFromScene(onBar));
        // Hovering needs a movement, so the pointer first goes to a point three pixels higher and
        // then onto the target.
        QTest::mouseMove(tab.view->windowHandle(), inWindow - QPoint(0, 3));
        QTest::mouseMove(tab.view->windowHandle(), inWindow);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), models[1] + QStringLiteral(": 100"));
    }

    void manyMonthsThinTheirLabels()
    {
        QList<GameSession> seeds;
        // 48 months run from January 2021 to December 2024, too many for a label each at this
        // width.
        for (int month = 0; month < 48; ++month)
            seeds << cashGame(1, 2, QDateTime(QDate(2021, 1, 10).addMonths(month), QTime(12, 0)));
        Tab tab(seeds);
        TrackerChartsSection *charts = tab.view->chartsSection();
        // The categories stay complete; thinning affects the labels and not the bars.
        QCOMPARE(charts->categories(Chart::sessionsPerMonth).size(), 48);
        const QStringList shown = charts->shownLabels(Chart::sessionsPerMonth);
        // At least three labels have to remain, so that the axis can still be read.
        QVERIFY2(shown.size() < 48 && shown.size() >= 3, qPrintable(shown.join(QLatin1Char(' '))));
        QCOMPARE(shown.first(), QStringLiteral("2021-01"));
    }

    void editorBadgesAndWarning()
    {
        GameSession draft = cashGame(0, 0, kNow);
        // The sheet stands alone here, with no known model names and with the fixed clock in place
        // of the current time.
        AddEditSessionSheet sheet(draft, {}, nullptr, [] { return kNow; });
        sheet.show();
        SessionEditor *editor = sheet.editor();
        const auto badges = editor->detailBadges();
        // The first badge is the profit and the second the ROI, which is hidden while nothing is
        // invested.
        QVERIFY(badges[0]->isVisible() && !badges[1]->isVisible());
        QCOMPARE(badges[0]->badge().value, QStringLiteral("0"));
        // A result of exactly 0 has the colour of a gain.
        QCOMPARE(badges[0]->color(), TrackerStyle::gain());
        QVERIFY(!editor->tournamentCard()->isVisible());
        QVERIFY(!sheet.findChild<QWidget *>(QStringLiteral("modelChips")));

        typeInto(editor->investedField()->textBox(), QStringLiteral("100"));
        typeInto(editor->cashOutField()->textBox(), QStringLiteral("50"));
        // 50 - 100 = -50, and over the 100 invested that is -50.0%.
        QCOMPARE(badges[0]->badge().value, QStringLiteral("-50"));
        QCOMPARE(badges[0]->color(), TrackerStyle::loss());
        QVERIFY(badges[1]->isVisible());
        QCOMPARE(badges[1]->badge().value, QStringLiteral("-50.0%"));

        // Tournament values stay when the type goes back and forth.
        emit editor->typeMenu()->activated(1);
        QVERIFY(editor->tournamentCard()->isVisible());
        typeInto(editor->placeField()->textBox(), QStringLiteral("12"));
        typeInto(editor->entrantsField()->textBox(), QStringLiteral("10"));
        // Place 12 of 10 entrants cannot be, so the warning appears while the typed numbers stay
        // as they are.
        QVERIFY(editor->warningLabel()->isVisible());
        QCOMPARE(editor->warningLabel()->text(), QStringLiteral("Place can’t be greater than entrants."));
        // Without prize places it is not known who was paid, so there is no badge yet.
        QVERIFY(!editor->inTheMoneyBadge()->isVisible());
        // 12 is within 15 paid places, so the badge appears, independent of the warning about the
        // entrants.
        typeInto(editor->prizePlacesField()->textBox(), QStringLiteral("15"));
        QVERIFY(editor->inTheMoneyBadge()->isVisible());
        QCOMPARE(editor->inTheMoneyBadge()->badge().title, QStringLiteral("ITM"));
        emit editor->typeMenu()->activated(0);
        QVERIFY(!editor->tournamentCard()->isVisible());
        // The card is hidden for a cash game, but its values stay in the draft.
        QCOMPARE(editor->session().place, std::optional<qint64>(12));
        emit editor->typeMenu()->activated(1);

        // The minus button at 1 clears the place: no in-the-money badge.
        typeInto(editor->placeField()->textBox(), QStringLiteral("1"));
        // Places start at 1, so a step below that means no place and not 0.
        QTest::mouseClick(editor->placeField()->minusButton(), Qt::LeftButton);
        QVERIFY(!editor->session().place);
        QVERIFY(!editor->inTheMoneyBadge()->isVisible());

        // The warning never blocks Add.
        typeInto(editor->placeField()->textBox(), QStringLiteral("12"));
        std::optional<GameSession> committed;
        connect(&sheet, &AddEditSessionSheet::committed, this, [&](const GameSession &s) { committed = s; });
        QTest::mouseClick(sheet.addButton(), Qt::LeftButton);
        // The session is handed over with place 12 and 10 entrants unchanged, although the warning
        // applies to them.
        QVERIFY(committed);
        QCOMPARE(committed->place, std::optional<qint64>(12));
        QCOMPARE(committed->entrants, std::optional<qint64>(10));
        QCOMPARE(committed->type, GameSession::GameType::tournament);
    }

    void editorTextsAndChips()
    {
        GameSession draft = cashGame(5, 5, kNow);
        draft.modelName = QStringLiteral("old");
        draft.notes = QStringLiteral("n");
        EditSessionSheet sheet(draft, {QStringLiteral("GTO v2"), QStringLiteral("Base")}, nullptr, [] { return kNow; });
        sheet.show();
        SessionEditor *editor = sheet.editor();
        // One chip for each known name. The draft's own "old" is not among them and gets none.
        QCOMPARE(editor->chips().size(), 2);
        QCOMPARE(editor->chips().first()->toolTip(), QStringLiteral("Use “GTO v2”"));
        QTest::mouseClick(editor->chips().first(), Qt::LeftButton);
        QCOMPARE(editor->session().modelName, std::optional<QString>(QStringLiteral("GTO v2")));
        editor->modelField()->clear();
        // An emptied field is stored as no name and not as an empty one; the notes below behave
        // the same way.
        QVERIFY(!editor->session().modelName);
        editor->notesField()->clear();
        QVERIFY(!editor->session().notes);
        const int threeLines = editor->notesField()->height();
        // The box grows with its text up to a limit. Seven lines already reach it, so the eighth
        // leaves the height as it is.
        editor->notesField()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
        QVERIFY(editor->notesField()->height() > threeLines);
        const int fiveLines = editor->notesField()->height();
        editor->notesField()->appendPlainText(QStringLiteral("8"));
        QCOMPARE(editor->notesField()->height(), fiveLines);

    }

    void returnInTheSheet()
    {
        AddEditSessionSheet sheet(cashGame(0, 0, kNow), {}, nullptr, [] { return kNow; });
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        SessionEditor *editor = sheet.editor();
        // Counts the commits, so that a Return that adds twice would be noticed as well as one
        // that adds nothing.
        int commits = 0;
        connect(&sheet, &AddEditSessionSheet::committed, this, [&] { ++commits; });
        // In a stepper, Return rewrites the text from the value and adds nothing.
        typeInto(editor->investedField()->textBox(), QStringLiteral("7,125"));
        QTest::keyClick(editor->investedField()->textBox(), Qt::Key_Return);
        // The comma is read as a decimal separator, and 7.125 is a tie that goes to the even
        // digit. The session's value is rounded too, not just the text.
        QCOMPARE(editor->investedField()->textBox()->text(), QStringLiteral("7.12"));
        QCOMPARE(editor->session().invested, 7.12);
        QCOMPARE(commits, 0);
        QVERIFY(sheet.isVisible());
        // Elsewhere Return is the sheet's "Add".
        editor->modelField()->setFocus();
        // The model field leaves Return to the sheet, which adds the session once and closes.
        QTest::keyClick(editor->modelField(), Qt::Key_Return);
        QCOMPARE(commits, 1);
        QTRY_VERIFY(!sheet.isVisible());
    }

    void datePickerInTheEditor()
    {
        // The 31st is chosen because February is shorter, and the 500 milliseconds because the
        // editor is expected to drop them.
        GameSession draft = cashGame(5, 5, QDateTime(QDate(2024, 1, 31), QTime(9, 15, 42, 500)));
        AddEditSessionSheet sheet(draft, {}, nullptr, [] { return kNow; });
        sheet.show();
        DateTimePicker *picker = sheet.editor()->datePicker();
        // No hour button exists here: this editor lets the user change the date but not the time.
        QVERIFY(!picker->hourButton());
        // Appearing drops the fraction of a second.
        QCOMPARE(sheet.draft().date, QDateTime(QDate(2024, 1, 31), QTime(9, 15, 42)));
        QCOMPARE(picker->yearButton()->text(), QStringLiteral("2024"));
        QMenu *months = picker->monthButton()->menu();
        // The menu is filled when it is about to show. It is not opened here, so the signal is
        // emitted by hand.
        emit months->aboutToShow();
        QCOMPARE(months->actions().size(), 12);
        months->actions().at(1)->trigger(); // February
        // February has no 31st, so the day moves back to its last one, the 29th in 2024. The
        // button texts have to follow.
        QCOMPARE(sheet.draft().date.date(), QDate(2024, 2, 29));
        QCOMPARE(picker->dayButton()->text(), QStringLiteral("29"));
        QCOMPARE(picker->monthButton()->text(), QLocale().standaloneMonthName(2));
        QMenu *years = picker->yearButton()->menu();
        emit years->aboutToShow();
        // The first entry is the year of the clock given to the sheet.
        QCOMPARE(years->actions().first()->text(), QStringLiteral("2025"));
        QCOMPARE(years->actions().size(), 101);
        years->actions().first()->trigger();
        // 2025 has no 29 February, so the day is moved back once more, to the 28th.
        QCOMPARE(sheet.draft().date.date(), QDate(2025, 2, 28));
        // The same menu is filled a second time, since the months on offer depend on the year now
        // chosen.
        emit months->aboutToShow();
        QCOMPARE(months->actions().size(), 6); // up to June, today's month
    }
};

QTEST_MAIN(TestTrackerViews)
#include "test_tracker_views.moc"
