// The Session tab as a whole, offscreen, on a fake display list and a fake
// capture service: appearance and disappearance, the error panel and Retry, the
// stored settings rulings, the log in the object store (order, the 500 limit, a
// restart, Clear) and the tile refresher. Also the screen's pictures.

#include "ScreenTestSupport.h"
#include "session/FakeCaptureService.h"
#include "support/OCRSampleImages.h"
#include "support/RealWheel.h"

#include "store/ObjectStore.h"
#include "screen/cards/BoardSectionView.h"
#include "screen/cards/LogListModel.h"
#include "screen/cards/LogSectionView.h"
#include "screen/cards/PlayerTileView.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/cards/PokerAdviceSectionView.h"
#include "screen/PokerLogView.h"
#include "screen/cards/PreviewSectionView.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "services/presets/ROIPresetsStore.h"
#include "widgets/controls/RectEditorView.h"

#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Exercises a PokerLogView from the outside: every test builds a Screen, asks it for a view with
// make(), and drives that view through its widgets, its view model or the signals of the fake
// capture service. Recognitions travel from the fake service into the view model and on to the
// cards; log lines travel from the buffer through the view into the SQLite store. Settings are
// process-wide state, so they are cleared before a test runs, and a test that needs stored values
// writes them before show(), because appearing is what reads them. Results that arrive through the
// event loop are awaited with the QTRY macros, while plain checks state that something has already
// happened when the call returns.
const CaptureDisplay kFirst{101, QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), true};
// Starts at x = 1920, exactly where the first display's 1920-pixel width ends, so the two lie side
// by side without overlapping.
const CaptureDisplay kSecond{202, QStringLiteral("HDMI-1"), QRect(1920, 0, 1280, 720), false};

// Three players with uneven data: only Alice has cards and Cleo lacks the third amount, so
// optional and empty fields pass through the screen too. Amounts are text with their separators,
// and the tests compare them in that form.
RecognitionResult liveTable()
{
    RecognitionResult result;
    result.message = QStringLiteral("OK");
    result.players = {
        PlayerInfo{QStringLiteral("Alice"), QStringLiteral("1,250"), QStringLiteral("50"), {Card{"Ah"}, Card{"Kh"}}},
        PlayerInfo{QStringLiteral("Bob"), QStringLiteral("980"), QStringLiteral("100"), {}},
        PlayerInfo{QStringLiteral("Cleo"), QStringLiteral("2,400"), std::nullopt, {}},
    };
    // Three board cards make a flop. With Alice's Ah and Kh, the Qh and Jh leave her one card, the
    // ten of hearts, short of a royal flush.
    result.table.communityCards = {Card{"Qh"}, Card{"Jh"}, Card{"2c"}};
    result.table.pot = QStringLiteral("12,500");
    result.table.blinds = QStringLiteral("50/100");
    return result;
}

// A Session tab on fakes, its store in a temporary folder.
struct Screen {
    // Members are destroyed in reverse order, so the order here matters: the view goes first, then
    // the presets and the store it points to, and the folder with the database file last.
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::shared_ptr<FakeDisplaySource> displays = std::make_shared<FakeDisplaySource>();
    std::unique_ptr<ROIPresetsStore> presets;
    // Borrowed pointers, in the order the services were made. Ownership goes to whoever called the
    // factory, so an entry is valid only while that owner keeps its service.
    std::vector<FakeCaptureService *> made;
    // Copied into a service when it is made. Changing it later does not reach a service that
    // already exists; a test must then set the outcome on service() itself.
    Expected<void> startOutcome;
    std::unique_ptr<PokerLogView> view;

    Screen()
    {
        displays->displays = {kFirst, kSecond};
        presets = std::make_unique<ROIPresetsStore>(folder.filePath(QStringLiteral("presets")));
        openStore();
    }

    // Uses the same file name on each call, so calling it again after dropping the store reopens
    // the same data, which is how a restart is played.
    void openStore()
    {
        auto opened = ObjectStore::open(folder.filePath(QStringLiteral("quorvel.sqlite")));
        // Aborts the whole run, since going on would hand a null store to the view.
        if (!opened)
            qFatal("store: %s", qPrintable(opened.error()));
        store = std::move(*opened);
    }

    // Builds the view but does not show it, so a test can still adjust the view model or check the
    // state before appearance. The view takes the store pointer as it is at this moment: after the
    // store is replaced, a new view is needed.
    PokerLogView &make()
    {
        PokerLogView::Dependencies deps;
        deps.displaySource = displays;
        deps.presetsStore = presets.get();
        // The lambda keeps a pointer to this Screen, so the Screen must stay in place and outlive
        // the view. The OCR engine factory is ignored, since the fake reads no pictures.
        deps.coordinator.makeCaptureService = [this](std::shared_ptr<OCREngineFactory>, const OCRROIConfig &roi,
                                                     const OCREngineModels &models, const OCRThresholds &thresholds) {
            auto service = std::make_unique<FakeCaptureService>(roi, models, thresholds);
            service->startOutcome = startOutcome;
            // The raw pointer has to be taken before the move below, which leaves the unique_ptr
            // empty.
            made.push_back(service.get());
            return std::unique_ptr<CaptureServiceProtocol>(std::move(service));
        };
        view = std::make_unique<PokerLogView>(store.get(), std::move(deps));
        view->resize(1100, 800);
        return *view;
    }

    // The newest service, or null until the factory has run. Tests use it once capture has been
    // started.
    FakeCaptureService *service() const { return made.empty() ? nullptr : made.back(); }
};

// Drops the timestamps, which differ from run to run, so that logs can be compared by text and
// order.
QStringList texts(const QList<LogEntry> &entries)
{
    QStringList list;
    for (const LogEntry &e : entries)
        list << e.text;
    return list;
}

} // namespace

class TestSessionScreen : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Sends the writable QStandardPaths locations to test directories, away from the user's
        // own files.
        QStandardPaths::setTestModeEnabled(true);
    }

    // Runs before each test function and each data row, so a value stored by one cannot change
    // what the next sees on appearance.
    void init()
    {
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    }

    void appearanceBringsSettingsDisplaysAndServices()
    {
        QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
        settings.setValue(QStringLiteral("PokerLog.playersCount"), 6);
        settings.setValue(QStringLiteral("PokerLog.fps"), 30);
        settings.setValue(QStringLiteral("PokerLog.previewHeight"), 500);
        settings.sync();

        Screen s;
        PokerLogView &view = s.make();
        // Building the view is not yet appearing; the stored values are checked only after show().
        QVERIFY(!view.hasAppeared());
        view.show();
        QVERIFY(view.hasAppeared());
        PokerLogViewModel &vm = view.vm();
        QCOMPARE(vm.fps(), 30.0);
        QCOMPARE(vm.playersCount(), 6);
        // The stored count also sets the player areas (not nine areas beside a count of 6).
        QCOMPARE(int(vm.fullConfig().playerSlots.size()), 6);
        QCOMPARE(view.previewCard()->previewHeight(), 500.0);
        // The buffer starts a little after show() returns, hence the wait, whereas the settings
        // above are in force at once.
        QTRY_VERIFY(vm.logBufferService().isRunning());
        QVERIFY(vm.hasLogFlushHandler());
        QCOMPARE(vm.displays(), (std::vector<CaptureDisplay>{kFirst, kSecond}));
        QCOMPARE(vm.selectedDisplayID(), std::optional<quint32>(kFirst.id));
        QCOMPARE(view.playersCard()->shownTileCount(), 6);
        // The picker lists the displays in the order the source gave them, so row 1, activated
        // below, is kSecond.
        auto *picker = view.findChild<QComboBox *>(QStringLiteral("displayPicker"));
        QCOMPARE(picker->count(), 2);
        QCOMPARE(picker->currentText(), QStringLiteral("DP-1 — 1920 × 1080"));

        // The user's pick survives the next appearance.
        picker->activated(1);
        // Hiding does its work before hide() returns, so nothing below waits. The flush handler is
        // gone by then, which is why the "Capture stopped" line stays pending instead of being
        // stored.
        view.hide();
        QVERIFY(!vm.logBufferService().isRunning());
        QVERIFY(!vm.hasLogFlushHandler());
        QVERIFY(vm.logBufferService().pending().contains(QStringLiteral("Capture stopped")));
        view.show();
        QTRY_VERIFY(vm.logBufferService().isRunning());
        QCOMPARE(vm.selectedDisplayID(), std::optional<quint32>(kSecond.id));
        // The line left pending while hidden is stored by the first flush after showing.
        QTRY_VERIFY_WITH_TIMEOUT(texts(view.logs()).contains(QStringLiteral("Capture stopped")), 5000);
    }

    // Painting the screen is the longest the GUI thread is busy while it appears:
    // the stored models load after the first frame (or, with no frame painted,
    // soon anyway), and the slots show they are loading meanwhile.
    void modelsLoadOnceTheFirstFrameIsPainted_data()
    {
        QTest::addColumn<bool>("painted");
        QTest::newRow("painted") << true;
        QTest::newRow("never painted") << false;
    }

    void modelsLoadOnceTheFirstFrameIsPainted()
    {
        QFETCH(bool, painted);
        Screen s;
        PokerLogView &view = s.make();
        // With updates disabled no paint event comes, so the second row shows that the hold on
        // model work also ends without a first frame.
        view.setUpdatesEnabled(painted);
        view.show();
        PokerLogViewModel &vm = view.vm();
        // Straight after show() the work is held in both rows, because the event loop has not yet
        // run.
        QVERIFY(vm.isModelWorkHeld());
        QTRY_VERIFY(vm.isLoadingModels()); // the appearance asked for the stored models
        if (painted) {
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            QCoreApplication::processEvents(); // the pass after the frame
            QVERIFY(!vm.isModelWorkHeld());
        }
        // For the painted row this already holds; for the other it waits for the release that does
        // not depend on a frame.
        QTRY_VERIFY(!vm.isModelWorkHeld());
        QTRY_VERIFY(!vm.isLoadingModels());
    }

    void captureRateAndWidthAreStoredWhenChanged()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        view.vm().setFps(45);
        view.vm().setTargetWidth(1600);
        QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
        QCOMPARE(settings.value(QStringLiteral("PokerLog.fps")).toDouble(), 45.0);
        QCOMPARE(settings.value(QStringLiteral("PokerLog.targetWidth")).toDouble(), 1600.0);

        view.hide();
        // A change made while hidden is not stored. The settings still say 45, and the next show()
        // puts 45 back over this 20; had the 20 been written, the check below would fail.
        view.vm().setFps(20);
        view.show();
        QCOMPARE(view.vm().fps(), 45.0); // a stored value comes back on appearance
    }

    void playersCountChangeStoresAndResizes()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        view.vm().setPlayersCount(6);
        // Called directly with the value just set. Afterwards the region slots and the stored
        // count must agree on 6.
        view.playersCountChanged(6);
        QCOMPARE(int(view.vm().fullConfig().playerSlots.size()), 6);
        QCOMPARE(QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"))
                     .value(QStringLiteral("PokerLog.playersCount"))
                     .toInt(),
                 6);
        // A preset brings its own slots, so while it is being applied a count change must not
        // resize them: the 9 below leaves 6 slots.
        view.vm().setIsApplyingPreset(true);
        view.playersCountChanged(9);
        QCOMPARE(int(view.vm().fullConfig().playerSlots.size()), 6); // ignored during a preset
    }

    void regionEditsAndThePresetAreStoredAndComeBack()
    {
        // Declared outside the block so that it outlives the first screen and can be compared with
        // what the second one loads.
        OCRROIConfig edited;
        {
            Screen s;
            PokerLogView &view = s.make();
            view.show();
            // An edit through the region settings card, as the user types it.
            view.vm().setRoiCollapsed(false);
            view.regionSettingsCard()->setExpandAll(true);
            // Goes in as text, as from the keyboard. Editor 1 is the board area, which the width
            // check below confirms.
            view.regionSettingsCard()->editors().at(1)->commitField(RectEditorView::width, QStringLiteral("0.25"));
            view.vm().setSelectedPresetName(QStringLiteral("Home table"));
            edited = view.vm().fullConfig();
            QCOMPARE(edited.boardArea.width, 0.25);
        }
        // The next launch: a new screen (and coordinator) on the same settings.
        Screen s;
        // This Screen has a new temporary folder and so an empty store; the layout and the preset
        // name can only come from the settings.
        PokerLogView &view = s.make();
        // Before show() the view still has another layout, which proves that the match below comes
        // from appearing and not from construction.
        QVERIFY(view.vm().fullConfig() != edited);
        view.show();
        QCOMPARE(view.vm().fullConfig(), edited);
        QCOMPARE(view.vm().selectedPresetName(), std::optional(QStringLiteral("Home table")));
    }

    void aStoredLayoutThatDoesNotDecodeIsIgnored_data()
    {
        QTest::addColumn<QString>("stored");
        // The object breaks off after its first key, so parsing itself fails.
        QTest::newRow("not JSON") << QStringLiteral("{\"boardArea\": ");
        // Well-formed JSON, but the three hero rectangles that the next row includes are absent.
        QTest::newRow("a rectangle missing")
            << QStringLiteral(R"({"boardArea": [[0.3, 0.4], [0.2, 0.1]], "playerSlots": []})");
        // 1e999 is beyond the largest double, about 1.8e308. All the other rectangles are present
        // and finite, so this number is the only flaw.
        QTest::newRow("not finite") << QStringLiteral(
            R"({"boardArea": [[1e999, 0.4], [0.2, 0.1]], "playerSlots": [], "heroNameROI": [[0, 0], [0.1, 0.1]],)"
            R"( "heroStackROI": [[0, 0], [0.1, 0.1]], "heroBetROI": [[0, 0], [0.1, 0.1]]})");
        // 70 × 1024 = 71,680 spaces before the braces. Leading whitespace is legal JSON, so the
        // row is about length rather than syntax.
        QTest::newRow("too long") << QString(70 * 1024, QLatin1Char(' ')) + QStringLiteral("{}");
    }

    void aStoredLayoutThatDoesNotDecodeIsIgnored()
    {
        QFETCH(QString, stored);
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).setValue(QStringLiteral("PokerLog.roiConfig"), stored);
        Screen s;
        PokerLogView &view = s.make();
        // Must be set before show(), which emits the warning. It also acts as a check: the test
        // fails if no such message arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^The stored region layout was ignored: .+")));
        view.show();
        QCOMPARE(view.vm().fullConfig(), OCRROIConfig::makeDefault());
        // Replaced by a good one with the next edit.
        OCRROIConfig next = OCRROIConfig::makeDefault();
        next.boardArea.x = 0.3;
        view.vm().setFullConfig(next);
        QVERIFY(s.view->settings().roiConfig().value() == std::optional(next));
    }

    void listingFailureShowsThePanelWithoutOpenSettings()
    {
        Screen s;
        // Set before show(), because appearing is what asks for the displays.
        s.displays->error = QStringLiteral("cannot open display :99");
        PokerLogView &view = s.make();
        view.show();
        auto *panel = view.findChild<QWidget *>(QStringLiteral("captureErrorPanel"));
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("captureErrorMessage"))->text(),
                 QStringLiteral("Failed to list screens: cannot open display :99"));
        QVERIFY(view.findChild<QPushButton *>(QStringLiteral("retryButton"))->isVisible());
        QVERIFY(!view.findChild<QPushButton *>(QStringLiteral("openSettingsButton"))->isVisible());
        // The rest of the appearance still runs.
        QTRY_VERIFY(view.vm().logBufferService().isRunning());
        saveShot(&view, QStringLiteral("session-error-panel"));
    }

    void retryOnlyStartsCapture()
    {
        Screen s;
        s.startOutcome = makeError(QStringLiteral("Stream failed: no frames"));
        PokerLogView &view = s.make();
        view.show();
        // Waits for the listing made on appearance, so that the count of 2 further down is due to
        // what happens after it.
        QTRY_COMPARE(s.displays->listings, 1);
        auto *retry = view.findChild<QPushButton *>(QStringLiteral("retryButton"));
        auto *panel = view.findChild<QWidget *>(QStringLiteral("captureErrorPanel"));

        // A failed start: the message stays and the displays are listed again.
        view.toggleCapture();
        QTRY_VERIFY(panel->isVisible());
        const QString message = view.findChild<QLabel *>(QStringLiteral("captureErrorMessage"))->text();
        QVERIFY2(message.contains(QStringLiteral("no frames")), qPrintable(message));
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_COMPARE(s.displays->listings, 2);
        // Listing the displays succeeded, yet the panel stays: a good listing must not wipe out
        // the capture error.
        QVERIFY(panel->isVisible());

        // A start that works: the panel goes.
        s.service()->startOutcome = Expected<void>();
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(view.vm().isCapturing());
        QTRY_VERIFY(!panel->isVisible());

        // While capturing, Retry only clears a message; it never stops capture.
        view.vm().setLastErrorMessage(QStringLiteral("stale"));
        QTest::mouseClick(retry, Qt::LeftButton);
        QVERIFY(view.vm().isCapturing());
        QVERIFY(!view.vm().lastErrorMessage());
        QCOMPARE(s.service()->stopCalls, 0);
    }

    void logLinesAreStoredInBatchOrder()
    {
        Screen s;
        PokerLogView &view = s.make();
        // The view has not been shown: storing lines does not depend on appearance.
        view.persistLogLines({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")});
        QCOMPARE(texts(view.logs()), (QStringList{"one", "two", "three"}));
        // Equal timestamps are allowed, as lines of one batch can share a moment. Their order
        // therefore cannot be left to the timestamp alone.
        QVERIFY(view.logs()[0].timestamp <= view.logs()[2].timestamp);
        // An empty batch is accepted and adds nothing.
        view.persistLogLines({});
        QCOMPARE(view.logs().size(), 3);
        QCOMPARE(texts(view.logCard()->model()->entries()), texts(view.logs()));
    }

    void logKeepsTheNewest500AcrossARestart()
    {
        Screen s;
        {
            PokerLogView &view = s.make();
            QStringList first;
            // 499 lines here plus "fills" make exactly 500. The limit is reached but not passed,
            // so "old 0" is still the first line.
            for (int i = 0; i < 499; ++i)
                first << QStringLiteral("old %1").arg(i);
            view.persistLogLines(first);
            view.persistLogLines({QStringLiteral("fills")});
            QCOMPARE(view.logs().size(), 500);
            QCOMPARE(view.logs().first().text, QStringLiteral("old 0"));

            QStringList batch;
            for (int i = 0; i < 50; ++i)
                batch << QStringLiteral("new %1").arg(i);
            // 500 + 50 = 550, so the 50 oldest, "old 0" to "old 49", have to go and "old 50"
            // becomes the first.
            view.persistLogLines(batch);
            QCOMPARE(view.logs().size(), 500);
            QCOMPARE(view.logs().first().text, QStringLiteral("old 50")); // the oldest went, never the new
            QCOMPARE(view.logs().last().text, QStringLiteral("new 49"));
            // What the screen shows is what the store holds.
            auto stored = s.store->logEntries();
            QVERIFY(stored);
            QCOMPARE(texts(view.logs()), texts(*stored));
        }
        // A restart: a new store on the same file and a new screen.
        s.view.reset();
        // The view is dropped before the store it points to, and the store before the file is
        // reopened, so the lines checked below must have come from disk.
        s.store.reset();
        s.openStore();
        PokerLogView &again = s.make();
        // Read without show(): a new view already holds the stored log.
        QCOMPARE(again.logs().size(), 500);
        QCOMPARE(again.logs().last().text, QStringLiteral("new 49"));
        QCOMPARE(again.logCard()->model()->rowCount(), 500);
    }

    void clearEmptiesTheLogAndTheLastLine()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.persistLogLines({QStringLiteral("a"), QStringLiteral("b")});
        view.vm().setLastLogLine(QStringLiteral("OK | Pot=1"));
        QTest::mouseClick(view.findChild<QToolButton *>(QStringLiteral("logClearButton")), Qt::LeftButton);
        QVERIFY(view.logs().isEmpty());
        // The last line is held by the view model, apart from the stored entries, so clearing has
        // to reset both.
        QCOMPARE(view.vm().lastLogLine(), QString());
        view.clearLog(); // on an empty log: nothing to delete, still fine
        QVERIFY(view.logs().isEmpty());
    }

    // Lines the store refuses (a read-only file, a full disk) are not lost
    // unseen: the error panel says why, and the lines stay in the log card.
    void unstoredLogLinesAreShown()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        view.persistLogLines({QStringLiteral("stored")});
        {
            // Another connection makes the store refuse every new line.
            QSqlDatabase refuser = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("refuser"));
            refuser.setDatabaseName(s.folder.filePath(QStringLiteral("quorvel.sqlite")));
            QVERIFY(refuser.open());
            QSqlQuery query(refuser);
            // A trigger is part of the database file, so it goes on refusing inserts from the
            // store's connection after this one is closed. ABORT makes the insert fail with the
            // given text, which the error panel is then expected to carry.
            QVERIFY2(query.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON log_entry "
                                               "BEGIN SELECT RAISE(ABORT, 'attempt to write a readonly database'); END")),
                     qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("refuser"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Session log lines were not stored: ")));
        view.persistLogLines({QStringLiteral("refused")});

        QVERIFY(view.vm().lastErrorMessage());
        QVERIFY2(view.vm().lastErrorMessage()->contains(QStringLiteral("readonly")), qPrintable(*view.vm().lastErrorMessage()));
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("captureErrorPanel"))->isVisible());
        QCOMPARE(view.findChild<QLabel *>(QStringLiteral("captureErrorMessage"))->text(), *view.vm().lastErrorMessage());
        QCOMPARE(texts(view.logCard()->model()->entries()), (QStringList{"stored", "refused"}));
    }

    // The log card opens at its newest line and follows new lines while its
    // bottom is in view. Scrolled up to read, it stays put as lines arrive;
    // back at the bottom, it follows again.
    void logFollowsTheNewestLine_data()
    {
        QTest::addColumn<bool>("expandedFirst");
        QTest::newRow("expanded when the screen opens") << true;
        QTest::newRow("expanded by a click later") << false;
    }

    void logFollowsTheNewestLine()
    {
        QFETCH(bool, expandedFirst);
        Screen s;
        {
            // A first view stores the 120 lines and is then destroyed, so the view under test
            // opens on a log that is already longer than the card can show.
            QStringList earlier;
            for (int i = 0; i < 120; ++i)
                earlier << QStringLiteral("earlier %1").arg(i);
            s.make().persistLogLines(earlier);
            s.view.reset();
        }
        PokerLogView &view = s.make();
        view.vm().setLogCollapsed(!expandedFirst);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        LogSectionView *card = view.logCard();
        if (!expandedFirst) {
            QTest::mouseClick(card->findChild<QWidget *>(QStringLiteral("logHeader")), Qt::LeftButton);
            QVERIFY(!view.vm().logCollapsed());
        }
        QListView *list = card->list();
        QTRY_VERIFY(list->isVisible());
        // The list sits inside the scrolling card column; this brings it into that column's
        // visible part before the wheel is turned over it.
        view.findChild<QScrollArea *>(QStringLiteral("cardColumnScroll"))->ensureWidgetVisible(list, 0, 0);
        QScrollBar *bar = list->verticalScrollBar();
        // True only when the last row lies wholly inside the viewport; a row cut off at the edge
        // does not count.
        const auto newestInView = [list] {
            const QModelIndex newest = list->model()->index(list->model()->rowCount() - 1, 0);
            return list->viewport()->rect().contains(list->visualRect(newest));
        };
        // Waits until the list has more rows than fit. Without this the next check could pass on a
        // list that has nothing to scroll.
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_VERIFY(newestInView());

        view.persistLogLines({QStringLiteral("new 1"), QStringLiteral("new 2")});
        QTRY_VERIFY(newestInView());
        QCOMPARE(bar->value(), bar->maximum());

        // Scrolled up to read: new lines leave the place alone.
        turnWheel(list->viewport(), 3);
        QVERIFY(bar->value() < bar->maximum());
        // A plain QModelIndex stays comparable here because new lines are added after it. The
        // test's own lines come to 124, far below the 500 limit, so no rows are removed from the
        // front to shift it.
        const QModelIndex reading = list->indexAt(QPoint(4, 4));
        const int place = bar->value();
        view.persistLogLines({QStringLiteral("new 3")});
        // A fixed wait, since the point is that nothing happens: a late scroll to the bottom gets
        // time to show itself.
        QTest::qWait(50);
        QCOMPARE(bar->value(), place);
        QCOMPARE(list->indexAt(QPoint(4, 4)), reading);
        QVERIFY(!newestInView());

        // Back at the bottom it follows again.
        turnWheel(list->viewport(), -50);
        // 50 steps down are far more than the 3 steps up, so the bar ends at its maximum whatever
        // the row height.
        QCOMPARE(bar->value(), bar->maximum());
        view.persistLogLines({QStringLiteral("new 4")});
        QTRY_VERIFY(newestInView());
        QCOMPARE(list->model()->index(list->model()->rowCount() - 1, 0).data().toString(), QStringLiteral("new 4"));
    }

    void flushedLinesReachTheStore()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        // The line below must find the buffer running, so that it goes through a regular flush and
        // not through persistLogLines() called by the test.
        QTRY_VERIFY(view.vm().logBufferService().isRunning());
        view.vm().appendLog(QStringLiteral("hello store"));
        QTRY_VERIFY_WITH_TIMEOUT(texts(view.logs()).contains(QStringLiteral("hello store")), 5000);
        // Asks the store itself, because the view also keeps lines that the store refused.
        auto stored = s.store->logEntries();
        QVERIFY(stored);
        QVERIFY(texts(*stored).contains(QStringLiteral("hello store")));
    }

    void tilesFollowTheRecognitionAtTheChosenRate()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        QTRY_COMPARE(s.displays->listings, 1);
        // A refresh with no recognition yet must leave the tiles and the pot empty.
        view.refreshTiles();
        QVERIFY(view.vm().displayedPlayers().empty());
        QVERIFY(!view.vm().displayedPot());

        // With the fake service the start completes inside the call, so the returned future is
        // already finished.
        QVERIFY(view.toggleCapture().isFinished());
        QTRY_VERIFY(view.vm().isCapturing());
        emit s.service()->recognitionPublisher(liveTable());
        QTRY_VERIFY(view.vm().lastRecognition().has_value());
        // The advice card follows the shown result directly.
        QVERIFY(view.adviceCard()->shownRecommendation().has_value());
        // The tiles show copies that the refresher makes later than the recognition arrives, hence
        // the wait here and none for the advice card.
        QTRY_COMPARE(view.vm().displayedPlayers().size(), std::size_t(3));
        QCOMPARE(view.vm().displayedPot(), std::optional<QString>(QStringLiteral("12,500")));
        QCOMPARE(view.playersCard()->tile(0)->nameText(), QStringLiteral("Alice"));

        view.vm().setTilesRefreshInterval(1.0);
        RecognitionResult next = liveTable();
        next.table.pot = QStringLiteral("13,000");
        emit s.service()->recognitionPublisher(next);
        // Two stages: the latest recognition changes first, and the displayed pot follows at the
        // next refresh. The longer interval is why the second wait allows 3 seconds.
        QTRY_COMPARE(view.vm().lastRecognition()->table.pot, std::optional<QString>(QStringLiteral("13,000")));
        QTRY_COMPARE_WITH_TIMEOUT(view.vm().displayedPot(), std::optional<QString>(QStringLiteral("13,000")), 3000);
    }

    void selectingASeatShowsTheEditingBanner()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.vm().setPreviewCollapsed(false);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Laid out in full: the card has grown to hold its nine tiles.
        QTRY_VERIFY(view.playersCard()->tile(2)->width() > 40 && view.playersCard()->tile(2)->height() > 40);
        QVERIFY(!view.editingCaption());
        // Tile 2 counts from zero and so does the region id, "p2_area", while the caption counts
        // from one and says P3. The click at (20, 20) needs the size check above, or it could miss
        // a tile not yet laid out.
        QTest::mouseClick(view.playersCard()->tile(2), Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(view.vm().selectedROIId(), std::optional<QString>(QStringLiteral("p2_area")));
        QVERIFY(view.vm().exclusiveEdit());
        QCOMPARE(view.editingCaption(), std::optional<QString>(QStringLiteral("Editing: P3 Area")));
        QVERIFY(view.previewCard()->findChild<QWidget *>(QStringLiteral("editingBanner"))->isVisible());
        QTest::mouseClick(view.previewCard()->findChild<QPushButton *>(QStringLiteral("deselectButton")),
                          Qt::LeftButton);
        // Deselecting has to end exclusive editing as well as the selection.
        QVERIFY(!view.vm().exclusiveEdit());
        QVERIFY(!view.vm().selectedROIId());
    }

    void collapsingACardSetsItsFlag()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        QVERIFY(!view.vm().boardCollapsed());
        QTest::mouseClick(view.boardCard()->findChild<QWidget *>(QStringLiteral("boardHeader")), Qt::LeftButton);
        QVERIFY(view.vm().boardCollapsed());
        // The card's own state must follow the flag, as its opposite: collapsed means not
        // expanded.
        QVERIFY(!view.boardCard()->isExpanded());
        QTest::mouseClick(view.boardCard()->findChild<QWidget *>(QStringLiteral("boardHeader")), Qt::LeftButton);
        QVERIFY(!view.vm().boardCollapsed());
    }

    void controlsToggleShowsTheInspector()
    {
        Screen s;
        PokerLogView &view = s.make();
        view.show();
        auto *toggle = view.findChild<QToolButton *>(QStringLiteral("controlsToggle"));
        auto *inspector = view.findChild<QWidget *>(QStringLiteral("inspector"));
        QCOMPARE(toggle->toolTip(), QStringLiteral("Show Controls"));
        QVERIFY(!inspector->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton);
        QVERIFY(inspector->isVisible());
        QCOMPARE(toggle->toolTip(), QStringLiteral("Hide Controls"));
        QVERIFY(inspector->width() >= 320 && inspector->width() <= 520);
        // The fixed bounds keep the inspector between 320 and 520 pixels wide however the window
        // is divided.
        QCOMPARE(inspector->minimumWidth(), 320);
        QCOMPARE(inspector->maximumWidth(), 520);
    }

    void adviceUsesTheRulesWithoutAStrategyModel()
    {
        Screen s;
        PokerLogView &view = s.make();
        // The pointer form of dynamic_cast gives null for any other engine type, so the check
        // fails instead of throwing.
        QVERIFY(dynamic_cast<const RuleBasedRecommendationEngine *>(&view.activeAdviceEngine()));
    }

    void screenShots()
    {
        {
            Screen s;
            PokerLogView &view = s.make();
            view.show();
            QTRY_VERIFY(view.vm().logBufferService().isRunning());
            saveShot(&view, QStringLiteral("session-empty"));
        }
        Screen s;
        PokerLogView &view = s.make();
        view.vm().setPreviewCollapsed(false);
        view.vm().setLogCollapsed(false);
        view.resize(1100, 1500);
        view.show();
        QVERIFY(view.toggleCapture().isFinished());
        QTRY_VERIFY(view.vm().isCapturing());
        // The picture is drawn from the view's own regions, so the areas laid over the preview
        // match the table in the shot.
        const OCRROIConfig config = view.vm().fullConfig();
        emit s.service()->previewPublisher(samples::renderTable(config));
        emit s.service()->recognitionPublisher(liveTable());
        QTRY_COMPARE(view.vm().displayedPlayers().size(), std::size_t(3));
        QTRY_VERIFY_WITH_TIMEOUT(view.logs().size() >= 2, 5000);
        view.setControlsSidebarPresented(true);
        // Gives the newly opened sidebar time to be laid out and painted before the picture is
        // taken.
        QTest::qWait(50);
        saveShot(&view, QStringLiteral("session-live"));
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestSessionScreen)
#include "test_session_screen.moc"
