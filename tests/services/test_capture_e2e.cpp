// The live pipeline end to end: a window showing a rendered poker table, captured
// by the X11 capture source on a private Xvfb or by the Wayland one (portal and
// PipeWire) in a private headless Wayland session, read by the capture service
// with the real recognition engine factory (no models), gives the seated players.

#include "recognition/engine/VisionOCREngineFactory.h"
#include "services/capture/CaptureService.h"
#include "services/capture/ScreenCaptureManager.h"
#include "services/capture/wayland/WaylandScreenCaptureManager.h"
#include "support/AwaitFuture.h"
#include "support/PokerTableFrame.h"
#include "support/WaylandImageWindow.h"
#include "support/WaylandSession.h"
#include "support/X11ImageWindow.h"
#include "support/XvfbServer.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

using namespace quorvel;
namespace tf = quorvel::tableframe;

namespace {

QStringList namesOf(const RecognitionResult &result)
{
    QStringList names;
    for (const PlayerInfo &player : result.players)
        names << player.name;
    return names;
}

} // namespace

class TestCaptureE2E : public QObject {
    Q_OBJECT

private slots:
    void capturedTableNamesTheSeatedPlayers_data();
    void capturedTableNamesTheSeatedPlayers();
};

void TestCaptureE2E::capturedTableNamesTheSeatedPlayers_data()
{
    QTest::addColumn<bool>("wayland");
    QTest::newRow("X11, a window") << false;
    QTest::newRow("Wayland, the display") << true;
}

void TestCaptureE2E::capturedTableNamesTheSeatedPlayers()
{
    QFETCH(bool, wayland);
    const QImage table = tf::render();
    std::unique_ptr<XvfbServer> xvfb;
    std::unique_ptr<X11ImageWindow> x11Window;
    std::unique_ptr<WaylandSession> session;
    std::unique_ptr<WaylandImageWindow> waylandWindow;
    QTemporaryDir tokens; // where the Wayland source keeps its restore token
    std::shared_ptr<ScreenCaptureSource> manager;
    CaptureDisplay source;
    if (!wayland) {
        xvfb = std::make_unique<XvfbServer>();
        QVERIFY2(xvfb->isRunning(), qPrintable(xvfb->error()));
        const QPoint position(200, 120);
        x11Window = std::make_unique<X11ImageWindow>(xvfb->displayName(), table, position);
        QVERIFY2(x11Window->isShown(), qPrintable(x11Window->error()));
        manager = std::make_shared<ScreenCaptureManager>(xvfb->displayName());
        source = CaptureDisplay{x11Window->windowId(), QString(), QRect(position, table.size()), false};
    } else {
        // An output of the table's size, the table full screen on it: the
        // captured display is the table pixel for pixel.
        session = std::make_unique<WaylandSession>(WaylandSession::Options{table.size()});
        if (!session->isAvailable())
            QSKIP(qPrintable(session->skipReason()));
        QVERIFY2(session->isRunning(), qPrintable(session->error()));
        waylandWindow = std::make_unique<WaylandImageWindow>(session->waylandDisplay(), table);
        QVERIFY2(waylandWindow->isShown(), qPrintable(waylandWindow->error()));
        QCOMPARE(waylandWindow->size(), table.size());
        manager = std::make_shared<WaylandScreenCaptureManager>(WaylandScreenCaptureManager::Options{
            session->waylandDisplay(), tokens.filePath(QStringLiteral("tokens.ini"))});
        source = CaptureDisplay{0, session->outputName(), QRect(QPoint(0, 0), table.size()), false};
    }

    CaptureService service(manager, std::make_shared<VisionOCREngineFactory>(), tf::config(), OCREngineModels{},
                           OCRThresholds::startingValues());
    std::vector<RecognitionResult> results;
    connect(&service, &CaptureServiceProtocol::recognitionPublisher, this,
            [&](const RecognitionResult &result) { results.push_back(result); });
    QString failure;
    connect(&service, &CaptureServiceProtocol::streamFailed, this, [&](const QString &text) { failure = text; });

    const auto started = awaitFuture(service.start(source, !wayland, table.width(), 15));
    QVERIFY(started.has_value());
    QVERIFY2(started->hasValue(), started->hasValue() ? "" : qPrintable(started->error()));
    QVERIFY(service.isRunning());

    QTRY_VERIFY_WITH_TIMEOUT(!results.empty() || !failure.isEmpty(), 30000);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // The frame is the window pixel for pixel, so the reading is the one of the
    // rendered table without models: every seat named, stacks and bets read, no
    // cards and no pot, the blinds as the only note.
    RecognitionResult expected = tf::expectedResult();
    for (PlayerInfo &player : expected.players)
        player.cards.clear();
    expected.table.communityCards.clear();
    expected.table.pot.reset();
    expected.detectedNotes = {QStringLiteral("Blinds=") + tf::blindsText()};
    const RecognitionResult &first = results.front();
    QCOMPARE(namesOf(first), namesOf(expected));
    QVERIFY(first == expected);

    // A new layout reaches the next engine: two seats only.
    OCRROIConfig twoSeats = tf::config();
    twoSeats.playerSlots.resize(2);
    service.updateConfig(twoSeats, OCREngineModels{}, OCRThresholds::startingValues());
    QTRY_VERIFY_WITH_TIMEOUT(results.back().players.size() == 2, 30000);
    QCOMPARE(namesOf(results.back()), (QStringList{tf::seats()[0].name, tf::seats()[1].name}));

    service.stop();
    QVERIFY(!service.isRunning());
}

QTEST_MAIN(TestCaptureE2E)
#include "test_capture_e2e.moc"
