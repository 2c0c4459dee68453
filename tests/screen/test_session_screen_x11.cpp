// The Session tab end to end on a private X server: a rendered poker table is
// shown in another window, the user picks the display and presses Play, and the
// preview, players, board and advice follow the table while the log reaches the
// object store and is still there after a restart. Real capture, real text
// recognition, real rules.

#include "ScreenTestSupport.h"
#include "support/OCRSampleImages.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include "store/ObjectStore.h"
#include "screen/cards/BoardSectionView.h"
#include "screen/cards/PlayerTileView.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/cards/PokerAdviceSectionView.h"
#include "screen/PokerLogView.h"
#include "services/presets/ROIPresetsStore.h"

#include <QComboBox>
#include <QLabel>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

class TestSessionScreenX11 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel")).clear();
    }

    void liveSessionFollowsARenderedTable()
    {
        QElapsedTimer clock;
        clock.start();
        const auto step = [&clock](const char *what) { qInfo("%lld ms: %s", clock.elapsed(), what); };
        // The screen is exactly the table, so the default regions fit it.
        XvfbServer xvfb("1280x720x24");
        QVERIFY2(xvfb.isRunning(), qPrintable(xvfb.error()));
        qputenv("DISPLAY", xvfb.displayName());
        const OCRROIConfig layout = OCRROIConfig::makeDefault();
        const QImage table = samples::renderTable(layout, QSize(1280, 720));
        X11ImageWindow window(xvfb.displayName(), table, QPoint(0, 0));
        QVERIFY2(window.isShown(), qPrintable(window.error()));

        QTemporaryDir folder;
        const QString storePath = folder.filePath(QStringLiteral("quorvel.sqlite"));
        auto opened = ObjectStore::open(storePath);
        QVERIFY2(opened, qPrintable(opened.error()));
        std::unique_ptr<ObjectStore> store = std::move(*opened);
        ROIPresetsStore presets(folder.filePath(QStringLiteral("presets")));

        PokerLogView::Dependencies deps;
        deps.presetsStore = &presets;
        auto view = std::make_unique<PokerLogView>(store.get(), std::move(deps));
        view->vm().setPreviewCollapsed(false);
        view->vm().setLogCollapsed(false);
        view->resize(1100, 1400);
        view->show();

        step("shown");
        // Pick the display and press Play, as the user does.
        view->setControlsSidebarPresented(true);
        auto *picker = view->findChild<QComboBox *>(QStringLiteral("displayPicker"));
        QTRY_VERIFY_WITH_TIMEOUT(picker->count() >= 1, 10000);
        picker->setCurrentIndex(0);
        picker->activated(0);
        QTest::mouseClick(view->findChild<QPushButton *>(QStringLiteral("captureToggleButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->vm().isCapturing(), 15000);
        QVERIFY2(!view->vm().lastErrorMessage(), qPrintable(view->vm().lastErrorMessage().value_or(QString())));

        step("capturing");
        // The preview shows frames of the table.
        QTRY_VERIFY_WITH_TIMEOUT(!view->vm().lastPreviewImage().isNull(), 15000);
        QCOMPARE(view->vm().lastPreviewImage().width(), 1280);

        step("preview");
        // Players, board and advice follow what is read.
        // A seat follows the table when its stack carries the digits drawn in its
        // area (the separators are the reader's business).
        const auto digits = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
        const auto seatsRead = [&] {
            int matching = 0;
            const auto &players = view->vm().displayedPlayers();
            for (std::size_t i = 0; i < players.size(); ++i) {
                const QString drawn = samples::amounts()[int(i) % samples::amounts().size()];
                if (players[i].stack && digits(*players[i].stack) == digits(drawn))
                    ++matching;
            }
            return matching;
        };
        const auto readSoFar = [&] {
            QStringList lines;
            if (const auto &hot = view->vm().lastRecognitionHot())
                lines << PokerLogViewModel::summaryLine(*hot);
            for (const PlayerInfo &player : view->vm().displayedPlayers())
                lines << player.name + QLatin1Char('/') + player.stack.value_or(QStringLiteral("-"));
            return lines.join(QStringLiteral(" || "));
        };
        // Text recognition is slow on a busy machine: wait up to 90 s, saying
        // what has been read so far every 15 s.
        QElapsedTimer reading;
        reading.start();
        qint64 lastReport = 0;
        while (seatsRead() < 3 && reading.elapsed() < 90000) {
            QTest::qWait(100);
            if (reading.elapsed() - lastReport > 15000) {
                lastReport = reading.elapsed();
                qInfo("read so far: %s", qPrintable(readSoFar()));
            }
        }
        QVERIFY2(seatsRead() >= 3, qPrintable(readSoFar()));
        step("seats read");
        QCOMPARE(view->vm().displayedPlayers().size(), std::size_t(9));
        // The cards show the display copies.
        const PlayerInfo first = view->vm().displayedPlayers().front();
        QTRY_COMPARE(view->playersCard()->tile(0)->stackText(),
                     QStringLiteral("Stack: ") + first.stack.value_or(QStringLiteral("—")));
        const QLabel *pot = view->boardCard()->findChild<QLabel *>(QStringLiteral("boardPot"));
        QTRY_COMPARE(pot->text(), view->vm().displayedPot().value_or(QStringLiteral("—")));
        QVERIFY(view->adviceCard()->shownRecommendation().has_value());

        // Log lines reach the object store.
        const auto storedTexts = [&store] {
            QStringList texts;
            if (auto entries = store->logEntries())
                for (const LogEntry &e : *entries)
                    texts << e.text;
            return texts;
        };
        QTRY_VERIFY_WITH_TIMEOUT(storedTexts().filter(QStringLiteral("Capture started (Screen, ")).size() == 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!storedTexts().filter(QStringLiteral("Hero=")).isEmpty(), 20000);
        saveShot(view.get(), QStringLiteral("session-live-x11"));

        // Hiding the tab stops capture; after a restart the lines are still there.
        view->hide();
        QVERIFY(!view->vm().isCapturing());
        const QStringList before = storedTexts();
        view.reset();
        store.reset();
        auto reopened = ObjectStore::open(storePath);
        QVERIFY(reopened);
        store = std::move(*reopened);
        PokerLogView::Dependencies again;
        again.presetsStore = &presets;
        PokerLogView restarted(store.get(), std::move(again));
        QStringList shown;
        for (const LogEntry &e : restarted.logs())
            shown << e.text;
        QCOMPARE(shown, before);
        QVERIFY(shown.size() <= PokerLogView::kLogLimit);
    }
};

QTEST_MAIN(TestSessionScreenX11)
#include "test_session_screen_x11.moc"
