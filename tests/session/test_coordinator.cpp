// The session coordinator with a fake capture service and a hand-driven clock:
// its fresh state, capture start and stop with their log lines, the result flow
// into the summary log and the shown result, and the debounced engine rebuild.

#include "FakeCaptureService.h"
#include "ManualScheduler.h"

#include "services/system/CPUMonitor.h"
#include "services/capture/CaptureError.h"
#include "services/export/LiveExportService.h"
#include "session/PokerLogViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

const CaptureDisplay kDisplay{7, QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), true};

// Builds a result with at most one player. An absent optional and an empty string are different
// inputs: without a pot the summary has no Pot part, while an empty pot text gives "Pot=".
RecognitionResult tableState(const QString &message, std::optional<QString> pot, std::optional<QString> blinds,
                             std::optional<PlayerInfo> hero)
{
    RecognitionResult r;
    r.message = message;
    r.table.pot = std::move(pot);
    r.table.blinds = std::move(blinds);
    if (hero)
        r.players.push_back(*hero);
    return r;
}

// Nothing in the value marks it as the hero. The summary takes players[0] for that, and the "only
// the first player" row builds its second player with this function too.
PlayerInfo hero(const QString &name, std::optional<QString> stack, std::optional<QString> bet)
{
    PlayerInfo p;
    p.name = name;
    p.stack = std::move(stack);
    p.bet = std::move(bet);
    return p;
}

// Spins the event loop for at most 5 s. On a timeout it returns without failing the test, so
// callers have to check the state they need. The last processEvents() runs continuations that were
// queued as the future finished.
template <class T>
void settle(const QFuture<T> &future)
{
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// What it detects does not matter here: the tests use it as a non-null model in a slot and then
// look at the config hash or at the pointer that reaches the service.
class FakeDetector : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &) const override { return {}; }
};

// The coordinator wired to fakes; `log()` is what it has appended so far and
// not yet flushed.
struct Session {
    // Shared with the coordinator, so advancing it in a test runs the delayed calls the
    // coordinator has scheduled.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    // Non-owning. Each service belongs to whoever holds the unique_ptr returned by the factory
    // below, so these pointers must not be deleted or used after the coordinator is gone.
    std::vector<FakeCaptureService *> made;
    bool holdStarts = false;
    Expected<void> startOutcome;
    // Declared last and so destroyed first, while the members that the factory lambda reaches
    // through `this` still exist. That captured `this` also means a Session has to stay where it
    // was built.
    std::unique_ptr<PokerLogViewModel> vm;

    explicit Session(QString cpuStatPath = QString())
    {
        PokerLogViewModel::Dependencies deps;
        deps.scheduler = scheduler;
        deps.cpuStatPath = std::move(cpuStatPath);
        // Runs when the coordinator first needs a service, not when it is constructed. It copies
        // holdStarts and startOutcome at that moment, so a test sets them before its first toggle;
        // later changes have to be made on the service itself.
        deps.makeCaptureService = [this](std::shared_ptr<OCREngineFactory>, const OCRROIConfig &roi,
                                         const OCREngineModels &models, const OCRThresholds &thresholds) {
            auto service = std::make_unique<FakeCaptureService>(roi, models, thresholds);
            service->holdStarts = holdStarts;
            service->startOutcome = startOutcome;
            made.push_back(service.get());
            return std::unique_ptr<CaptureServiceProtocol>(std::move(service));
        };
        vm = std::make_unique<PokerLogViewModel>(std::move(deps));
        // Lists one screen and selects it by id, so that toggleCapture() finds a source without
        // further setup.
        vm->setDisplays({kDisplay});
        vm->setSelectedDisplayID(kDisplay.id);
    }

    FakeCaptureService *service() const { return made.empty() ? nullptr : made.front(); }
    QStringList log() const { return vm->logBufferService().pending(); }
    // Empties the pending lines by starting the buffer without a handler and stopping it at once,
    // then runs what is due without moving the clock. It leaves the buffer stopped and does not
    // touch lastLogLine, so the check for repeated summaries still remembers the previous one.
    void clearLog()
    {
        vm->logBufferService().start(0, nullptr);
        vm->logBufferService().stop();
        scheduler->runDue();
    }

    // QVERIFY returns from this helper and not from the test that called it. After a failure here
    // the test is marked as failed but its remaining lines still run.
    void start()
    {
        settle(vm->toggleCapture());
        QVERIFY(vm->isCapturing());
    }
};

// Writes one aggregate line in the layout of /proc/stat, with busy as the first counter, idle as
// the fourth and the rest zero. The counters are running totals, so usage comes from the
// difference between two writes. QSaveFile swaps the file in at commit(), so a reader does not
// meet a half-written line.
void writeStat(const QString &path, quint64 busy, quint64 idle)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("cpu  %1 0 0 %2 0 0 0 0 0 0\n").arg(busy).arg(idle).toLatin1());
    QVERIFY(file.commit());
}

} // namespace

Q_DECLARE_METATYPE(quorvel::RecognitionResult)

class TestCoordinator : public QObject {
    Q_OBJECT

private slots:
    void freshCoordinatorRunsNothing()
    {
        Session s;
        PokerLogViewModel &vm = *s.vm;
        QVERIFY(!vm.captureService());
        QVERIFY(s.made.empty());
        QVERIFY(!vm.logBufferService().isRunning());
        QVERIFY(!vm.uiCoalescer().isRunning());
        QVERIFY(!vm.isEngineRebuildPending());
        QVERIFY(!vm.liveExportService().hasTask());
        QVERIFY(!vm.hasLogFlushHandler());
        // The Session constructor has already listed and selected a screen, so this also shows
        // that neither call asks for an engine rebuild.
        QCOMPARE(s.scheduler->pendingCalls(), 0u);
        // Without a stored hash the first rebuild has nothing to match and counts as an update,
        // whatever the configuration is.
        QVERIFY(!vm.lastAppliedConfigHash());

        QCOMPARE(vm.cpuUsage(), 0.0);
        QCOMPARE(vm.playerModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.boardModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.classifierModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.strategyModelValidity(), ModelValidity::unknown);
        QVERIFY(!vm.customPlayerDetector() && !vm.customBoardDetector() && !vm.customClassifier()
                && !vm.customStrategyEngine());

        QVERIFY(!vm.isCapturing());
        QCOMPARE(vm.fps(), 24.0);
        QCOMPARE(vm.targetWidth(), 1280.0);
        QCOMPARE(vm.uiPublishInterval(), 0.12);
        QCOMPARE(vm.tilesRefreshInterval(), 0.25);
        QCOMPARE(vm.fullConfig(), OCRROIConfig::makeDefault());
        QCOMPARE(vm.playersCount(), 9);
        QCOMPARE(vm.liveExportInterval(), 5.0);
        QCOMPARE(vm.autoCaptureInterval(), 5.0);
        QVERIFY(vm.lastLogLine().isEmpty());
        QVERIFY(!vm.lastRecognition() && !vm.lastRecognitionHot() && vm.lastPreviewImage().isNull());
        QVERIFY(!vm.lastErrorMessage());
        // The thresholds the engine is built with before any stored value arrives.
        QCOMPARE(vm.engineThresholds(), OCRThresholds::startingValues());
        QVERIFY(vm.datasetUsesML() && vm.saveCardCrops());
        QVERIFY(vm.roiCollapsed() && vm.logCollapsed() && vm.previewCollapsed());
        QVERIFY(!vm.playersCollapsed() && !vm.boardCollapsed() && !vm.recommendationCollapsed());

        // Views bind through the meta-object; a write notifies once per change.
        QSignalSpy fpsChanged(&vm, &PokerLogViewModel::fpsChanged);
        QCOMPARE(vm.property("fps").toDouble(), 24.0);
        QVERIFY(vm.setProperty("fps", 30.0));
        QVERIFY(vm.setProperty("fps", 30.0));
        QCOMPARE(vm.fps(), 30.0);
        QCOMPARE(fpsChanged.size(), 1);
        QVERIFY(!vm.setProperty("isCapturing", true)); // follows the service only
    }

    // ---- capture start ----

    void startLogsTheSettingsReadAfterTheStart_data()
    {
        QTest::addColumn<double>("fps");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("passedWidth");
        QTest::addColumn<QString>("line");
        QTest::newRow("initial") << 24.0 << 1280.0 << 1280 << "Capture started (Screen, 24 FPS, width 1280)";
        // Both numbers are cut and not rounded: 29.97 is logged as 29, and 1919.9 is passed and
        // logged as 1919. The service still receives the frame rate as the full double.
        QTest::newRow("truncated") << 29.97 << 1919.9 << 1919 << "Capture started (Screen, 29 FPS, width 1919)";
    }

    // Holding the start splits it in two, so the settings can change in the middle. The service
    // gets the values held at the toggle, while the log line is put together after the start has
    // ended: 60.5 and 640 appear there as "60 FPS, width 640" although the service was asked for
    // the earlier ones.
    void startLogsTheSettingsReadAfterTheStart()
    {
        QFETCH(double, fps);
        QFETCH(double, width);
        QFETCH(int, passedWidth);
        QFETCH(QString, line);
        Session s;
        s.holdStarts = true;
        s.vm->setFps(fps);
        s.vm->setTargetWidth(width);
        QFuture<void> toggled = s.vm->toggleCapture();
        FakeCaptureService *service = s.service();
        QVERIFY(service);
        QCOMPARE(service->startCalls, 1);
        QCOMPARE(service->lastSource, kDisplay);
        QVERIFY(!service->lastIsWindow);
        QCOMPARE(service->lastTargetWidth, passedWidth);
        QCOMPARE(service->lastFps, fps);
        // The request has been made, but the service has not raised its running flag, and
        // isCapturing() follows that flag.
        QVERIFY(!s.vm->isCapturing());

        // Changed while the start is under way: the line shows what holds at the end.
        s.vm->setFps(60.5);
        s.vm->setTargetWidth(640);
        service->completeStart(0, {});
        settle(toggled);
        QVERIFY(s.vm->isCapturing());
        QVERIFY(s.vm->uiCoalescer().isRunning());
        QVERIFY(s.log().contains(QStringLiteral("Capture started (Screen, 60 FPS, width 640)")));

        // And with the settings left alone, the line reads them as they were.
        Session plain;
        plain.vm->setFps(fps);
        plain.vm->setTargetWidth(width);
        plain.start();
        // The start also schedules an engine rebuild. The clock has not moved, so that rebuild has
        // not run and the capture line stands alone in the log.
        QCOMPARE(plain.log(), QStringList{line});
    }

    void startFailureIsShownAndLogged_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("permission") << CaptureError::notAuthorized().description()
                                    << "Screen Recording permission is not granted.";
        QTest::newRow("stream") << CaptureError::streamFailed(QStringLiteral("cannot open display :9")).description()
                                << "Stream failed: cannot open display :9";
        // Text that is not a known capture error gets the "Failed to start capture: " prefix. The
        // permission and stream errors above are shown without it.
        QTest::newRow("other") << "no frames" << "Failed to start capture: no frames";
    }

    // A failed start puts the same message in two places, lastErrorMessage() and the log, and
    // leaves the coalescer stopped.
    void startFailureIsShownAndLogged()
    {
        QFETCH(QString, error);
        QFETCH(QString, message);
        Session s;
        s.startOutcome = Error{error};
        settle(s.vm->toggleCapture());
        QVERIFY(!s.vm->isCapturing());
        QCOMPARE(s.vm->lastErrorMessage(), std::optional<QString>(message));
        QCOMPARE(s.log(), QStringList{message});
        QVERIFY(!s.vm->uiCoalescer().isRunning());

        // The service stays and the next start reuses it, clearing the error first.
        s.service()->startOutcome = {};
        settle(s.vm->toggleCapture());
        QCOMPARE(s.made.size(), 1u);
        QCOMPARE(s.service()->startCalls, 2);
        QVERIFY(s.vm->isCapturing());
        QVERIFY(!s.vm->lastErrorMessage());
    }

    void startWithoutAMatchingScreen_data()
    {
        QTest::addColumn<std::optional<quint32>>("selected");
        QTest::newRow("nothing selected") << std::optional<quint32>();
        QTest::newRow("display gone") << std::optional<quint32>(99);
    }

    // Both rows leave the toggle without a listed screen: no id at all, or 99 where the list holds
    // only 7. The toggle then ends before a service is made or a rebuild is scheduled. The error
    // set beforehand shows that it is cleared even on this path, while the hint itself goes to the
    // log and not to lastErrorMessage().
    void startWithoutAMatchingScreen()
    {
        QFETCH(std::optional<quint32>, selected);
        Session s;
        s.vm->setLastErrorMessage(QStringLiteral("Failed to list screens: x"));
        s.vm->setSelectedDisplayID(selected);
        settle(s.vm->toggleCapture());
        QCOMPARE(s.log(), QStringList{"Select a screen to capture."});
        QVERIFY(!s.vm->lastErrorMessage());
        QVERIFY(s.made.empty());
        QVERIFY(!s.vm->isEngineRebuildPending());
        QVERIFY(!s.vm->isCapturing());
    }

    // While a start is in flight, a second toggle is neither another start nor a stop: it returns
    // a future that has already finished and leaves the first one to run its course. Once that
    // start has settled, the same call means stop.
    void doubleToggleDuringAStartStartsOnce()
    {
        Session s;
        s.holdStarts = true;
        QFuture<void> first = s.vm->toggleCapture();
        QVERIFY(s.vm->isCaptureStartInFlight());
        QFuture<void> second = s.vm->toggleCapture();
        QVERIFY(second.isFinished());
        QCOMPARE(s.made.size(), 1u);
        QCOMPARE(s.service()->startCalls, 1);

        s.service()->completeStart(0, {});
        settle(first);
        QVERIFY(s.vm->isCapturing());
        QCOMPARE(s.log().count(QStringLiteral("Capture started (Screen, 24 FPS, width 1280)")), 1);

        // Settled: the next toggle stops.
        settle(s.vm->toggleCapture());
        QVERIFY(!s.vm->isCapturing());
        QCOMPARE(s.service()->stopCalls, 1);
        QCOMPARE(s.service()->startCalls, 1);
    }

    // stopCapture() ends the in-flight state at once, without waiting for the start's future.
    // Whatever that future brings later belongs to a start that no longer counts, so its outcome
    // must not change the error, the log or the bindings.
    void stopDuringAStartWinsOverIt()
    {
        Session s;
        s.holdStarts = true;
        QFuture<void> toggled = s.vm->toggleCapture();
        s.vm->stopCapture(); // the screen goes away while the start is under way
        QVERIFY(!s.vm->isCaptureStartInFlight());
        // The overtaken start fails late; it neither shows an error nor binds.
        s.service()->completeStart(0, Error{QStringLiteral("overtaken")});
        settle(toggled);
        QVERIFY(!s.vm->lastErrorMessage());
        QCOMPARE(s.log(), QStringList{"Capture stopped"});
        QVERIFY(!s.vm->uiCoalescer().isRunning());
        // Had the late completion bound the service after all, this result would turn up as the
        // hot one.
        emit s.service()->recognitionPublisher(tableState("late", {}, {}, {}));
        QVERIFY(!s.vm->lastRecognitionHot());
    }

    // ---- results ----

    void summaryLine_data()
    {
        QTest::addColumn<RecognitionResult>("result");
        QTest::addColumn<QString>("line");
        QTest::newRow("example") << tableState("OK", "12", "1/2", hero("Bob", "100", {}))
                                 << "OK | Pot=12 | Blinds=1/2 | Hero=Bob, stack=100";
        QTest::newRow("empty") << tableState("", {}, {}, {}) << "";
        // The message always takes the first place, even when it is empty, so the line begins with
        // the separator. The other parts appear when their optional holds a value.
        QTest::newRow("pot only") << tableState("", "5", {}, {}) << " | Pot=5";
        QTest::newRow("empty pot text") << tableState("m", "", {}, {}) << "m | Pot=";
        QTest::newRow("blinds") << tableState("m", {}, "0.5/1", {}) << "m | Blinds=0.5/1";
        // Texts are copied as they were read: the comma inside 1,250 stays, although a comma also
        // separates the hero's fields.
        QTest::newRow("hero with bet") << tableState("m", {}, {}, hero("Ann", "1,250", "40"))
                                       << "m | Hero=Ann, stack=1,250, bet=40";
        // The Hero part depends on there being a player and not on the name, so an empty name
        // still gives "Hero=".
        QTest::newRow("hero bet only") << tableState("m", {}, {}, hero("", {}, "2")) << "m | Hero=, bet=2";
        QTest::newRow("hero bare") << tableState("m", "7", "1/2", hero("Cy", {}, {})) << "m | Pot=7 | Blinds=1/2 | Hero=Cy";

        // Carries the things the line leaves out, namely a second player, community cards and a
        // note, next to the parts it prints.
        RecognitionResult busy = tableState("OK", "30", {}, hero("Bob", "90", "10"));
        busy.players.push_back(hero("Villain", "500", "20"));
        busy.table.communityCards = {Card{"Ah"}, Card{"Kd"}, Card{"Qc"}};
        busy.detectedNotes = {QStringLiteral("note")};
        QTest::newRow("only the first player") << busy << "OK | Pot=30 | Hero=Bob, stack=90, bet=10";
    }

    void summaryLine()
    {
        QFETCH(RecognitionResult, result);
        QFETCH(QString, line);
        QCOMPARE(PokerLogViewModel::summaryLine(result), line);
    }

    // A summary is compared with the previous one only, not with the whole history. So a repeat is
    // dropped, but the sequence 12, 14, 12 logs the first pot again. The remembered summary
    // outlives both a stop and clearLog(), and clearing lastLogLine makes the next result news
    // again.
    void summariesAreLoggedOnceAcrossStopAndStart()
    {
        Session s;
        s.start();
        s.clearLog();
        FakeCaptureService *service = s.service();

        RecognitionResult a = tableState("OK", "12", "1/2", hero("Bob", "100", {}));
        emit service->recognitionPublisher(a);
        // A different result with the same summary: it replaces the hot result but adds no line.
        RecognitionResult aWithCards = a;
        aWithCards.table.communityCards = {Card{"Ah"}}; // not in the line
        emit service->recognitionPublisher(aWithCards);
        QCOMPARE(s.vm->lastRecognitionHot(), std::optional<RecognitionResult>(aWithCards));
        QCOMPARE(s.log(), QStringList{"OK | Pot=12 | Blinds=1/2 | Hero=Bob, stack=100"});

        // A result whose summary is empty is not logged while the last line is
        // empty, but is after another line.
        Session fresh;
        fresh.start();
        fresh.clearLog();
        emit fresh.service()->recognitionPublisher(tableState("", {}, {}, {}));
        QVERIFY(fresh.log().isEmpty());

        // Stop and start again: the same summary is still not news.
        settle(s.vm->toggleCapture());
        s.start();
        // Removes the "Capture stopped" and "Capture started" lines, so an empty log below means
        // that the summary itself was not logged.
        s.clearLog();
        // The pointer taken before the stop is still valid, because the restart reuses the same
        // service and binds it again.
        emit service->recognitionPublisher(a);
        QVERIFY(s.log().isEmpty());

        // A different summary is, and so is the old one after it.
        emit service->recognitionPublisher(tableState("OK", "14", "1/2", hero("Bob", "98", "2")));
        emit service->recognitionPublisher(a);
        QCOMPARE(s.log(), (QStringList{"OK | Pot=14 | Blinds=1/2 | Hero=Bob, stack=98, bet=2",
                                       "OK | Pot=12 | Blinds=1/2 | Hero=Bob, stack=100"}));

        // The screen's Clear empties the last line: the same summary is logged again.
        s.clearLog();
        s.vm->setLastLogLine(QString());
        emit service->recognitionPublisher(a);
        QCOMPARE(s.log(), QStringList{"OK | Pot=12 | Blinds=1/2 | Hero=Bob, stack=100"});

        // Canonically equivalent texts make the same line.
        s.clearLog();
        // The first text has the single code point U+00E9, the second an e followed by the
        // combining accent U+0301. They are 4 and 5 UTF-16 units long, so a plain QString
        // comparison would take them for two different lines.
        emit service->recognitionPublisher(tableState(QStringLiteral("Ren\u00e9"), {}, {}, {}));
        emit service->recognitionPublisher(tableState(QStringLiteral("Rene\u0301"), {}, {}, {}));
        QCOMPARE(s.log().size(), 1);
    }

    // The results arrive 10 ms apart, r0 at 0 ms and r11 at 110 ms. The last step of the loop ends
    // at 120 ms, which is the default publish interval of 0.12 s, so r11 is shown and the eleven
    // before it are skipped. The further second publishes nothing, since no new result has come
    // in.
    void shownResultFollowsTheHotOneOncePerPeriod()
    {
        Session s;
        s.start();
        QSignalSpy shown(s.vm.get(), &PokerLogViewModel::lastRecognitionChanged);
        for (int i = 0; i < 12; ++i) {
            emit s.service()->recognitionPublisher(tableState(QStringLiteral("r%1").arg(i), {}, {}, {}));
            s.scheduler->advance(10ms);
        }
        // 120 ms after the start's coalescer began: one publication, the newest.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(s.vm->lastRecognition()->message, QStringLiteral("r11"));
        s.scheduler->advance(1s);
        QCOMPARE(shown.size(), 1);
    }

    void stopClearsTheCaptureState()
    {
        Session s;
        s.start();
        FakeCaptureService *service = s.service();
        QImage frame(8, 8, QImage::Format_RGB32);
        frame.fill(Qt::green);
        emit service->previewPublisher(frame);
        emit service->recognitionPublisher(tableState("OK", "12", {}, {}));
        // One publish period lets lastRecognition() catch up with the hot result, so the stop
        // below has both of them to clear.
        s.scheduler->advance(120ms);
        QVERIFY(s.vm->lastRecognition());
        QVERIFY(!s.vm->lastPreviewImage().isNull());
        // A stop leaves an existing error in place, whereas a toggle that starts capture clears
        // it.
        s.vm->setLastErrorMessage(QStringLiteral("kept"));
        s.clearLog();

        settle(s.vm->toggleCapture());
        QVERIFY(!s.vm->isCapturing());
        QCOMPARE(service->stopCalls, 1);
        QVERIFY(!s.vm->lastRecognitionHot());
        QVERIFY(!s.vm->lastRecognition());
        QVERIFY(s.vm->lastPreviewImage().isNull());
        QVERIFY(!s.vm->uiCoalescer().isRunning());
        QVERIFY(!s.vm->liveExportIsRunning());
        // lastLogLine() holds the last summary and not the last line appended: "Capture stopped"
        // is in the log by now but has not replaced it.
        QCOMPARE(s.vm->lastLogLine(), QStringLiteral("OK | Pot=12"));
        QCOMPARE(s.vm->lastErrorMessage(), std::optional<QString>(QStringLiteral("kept")));
        QCOMPARE(s.log(), QStringList{"Capture stopped"});

        // Unbound: nothing the service still emits reaches the state, and the
        // coalescer's final pass finds nothing to show.
        emit service->previewPublisher(frame);
        emit service->recognitionPublisher(tableState("late", {}, {}, {}));
        s.scheduler->advance(1s);
        QVERIFY(!s.vm->lastRecognitionHot() && !s.vm->lastRecognition() && s.vm->lastPreviewImage().isNull());
        QCOMPARE(s.made.size(), 1u); // kept for the next start
    }

    // A stop before the first start must cope with there being no service, and must not make one
    // just to stop it.
    void stopCaptureWithoutAServiceStillLogs()
    {
        Session s;
        s.vm->stopCapture();
        QVERIFY(s.made.empty());
        QCOMPARE(s.log(), QStringList{"Capture stopped"});
    }

    // The running flag falls first and the reason follows as a separate signal. The reason is
    // shown and logged exactly as given, and no "Capture stopped" line joins it.
    void streamFailureEndsTheSession()
    {
        Session s;
        s.start();
        emit s.service()->recognitionPublisher(tableState("OK", {}, {}, {}));
        s.clearLog();
        s.service()->setRunning(false);
        emit s.service()->streamFailed(QStringLiteral("Stream failed: X connection lost"));
        QVERIFY(!s.vm->isCapturing());
        QVERIFY(!s.vm->lastRecognitionHot());
        QVERIFY(!s.vm->uiCoalescer().isRunning());
        QCOMPARE(s.vm->lastErrorMessage(), std::optional<QString>(QStringLiteral("Stream failed: X connection lost")));
        QCOMPARE(s.log(), QStringList{"Stream failed: X connection lost"});
        s.start(); // Retry starts again on the same service
        QCOMPARE(s.service()->startCalls, 2);
    }

    // ---- engine rebuild ----

    void burstOfRequestsRebuildsOnce()
    {
        Session s;
        s.start();
        s.scheduler->advance(80ms); // the start's own rebuild, the first one ever
        FakeCaptureService *service = s.service();
        QCOMPARE(s.log().count(QStringLiteral("Engine config updated")), 1);
        // With no hash recorded before, this first rebuild sends the configuration to the service
        // even though the service was created from the same settings a moment ago. It is cleared
        // below so that the counts cover the drag alone.
        QCOMPARE(service->configCalls.size(), 1u);
        service->configCalls.clear();
        s.clearLog();

        // A drag: a region edit every 10 ms, each asking twice (the item's binding
        // and the screen's watch of the configuration).
        OCRROIConfig config = s.vm->fullConfig();
        for (int i = 0; i < 5; ++i) {
            config.boardArea.x += 0.01;
            s.vm->setFullConfig(config);
            s.vm->scheduleEngineRebuild(0.08);
            s.vm->scheduleEngineRebuild(0.08);
            s.scheduler->advance(10ms);
        }
        QVERIFY(service->configCalls.empty());
        QVERIFY(s.log().isEmpty());
        // Each request restarts the 80 ms wait. The last one came 40 ms into the drag and the loop
        // ended at 50 ms, so this step stops at 119 ms, which is 79 ms after the request.
        s.scheduler->advance(69ms);
        QVERIFY(service->configCalls.empty());
        s.scheduler->advance(1ms); // 80 ms after the last request
        QCOMPARE(service->configCalls.size(), 1u);
        QCOMPARE(service->configCalls[0].roi, config);
        QCOMPARE(s.log(), QStringList{"Engine config updated"});

        // Nothing changed since: the hash matches and nothing is replaced.
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        QCOMPARE(service->configCalls.size(), 1u);
        QCOMPARE(s.log(), (QStringList{"Engine config updated", "Engine config unchanged"}));

        // A threshold reaches the engine narrowed to 32 bits.
        s.vm->setDetMinConfBoard(0.6);
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        QCOMPARE(service->configCalls.size(), 2u);
        // The setter takes a double, and 0.6 as a double is not the same value as 0.6f, so the
        // expected value has to be written as a float.
        QCOMPARE(service->configCalls[1].thresholds.detMinConfBoard, 0.6f);
    }

    // With no service to hand the configuration to, a rebuild still records the hash and logs an
    // update. The service made later receives the settings through the factory, so the start's own
    // rebuild finds a matching hash and sends nothing.
    void applyBeforeTheFirstCaptureOnlyRecordsTheHash()
    {
        Session s;
        s.vm->setTextIoU(0.35);
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        QVERIFY(s.made.empty());
        QVERIFY(s.vm->lastAppliedConfigHash());
        QCOMPARE(s.log(), QStringList{"Engine config updated"});

        s.start();
        QCOMPARE(s.made.size(), 1u);
        // This threshold is compared as a double and so keeps its full precision, unlike
        // detMinConfBoard in the test above.
        QCOMPARE(s.service()->created.thresholds.iouThreshold, 0.35);
        QCOMPARE(s.service()->created.roi, s.vm->fullConfig());
        s.scheduler->advance(80ms);
        QVERIFY(s.service()->configCalls.empty());
        QCOMPARE(s.log().last(), QStringLiteral("Engine config unchanged"));

        // A second preparation changes nothing.
        s.vm->prepareCaptureService();
        QCOMPARE(s.made.size(), 1u);
    }

    void hashCoversWhatBuildsTheEngine()
    {
        Session s;
        PokerLogViewModel &vm = *s.vm;
        const QString base = PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot());
        // Sixty-four lowercase hex digits stand for 256 bits. Hashing an unchanged state twice
        // must give the same text, or every rebuild would count as a change.
        QCOMPARE(base.size(), 64);
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(base).hasMatch());
        QCOMPARE(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()), base);

        // Capture settings and the strategy model do not build the engine.
        vm.setFps(60);
        vm.setTargetWidth(1920);
        // The info carries both a hash and a path, so the unchanged result shows that neither of
        // them enters the engine hash for this slot.
        ModelsManager::ModelInfo strategyInfo;
        strategyInfo.hash = QString(64, QLatin1Char('a'));
        strategyInfo.installedURL = QStringLiteral("/models/Strategy/s.json");
        vm.setStrategyEngine(nullptr, strategyInfo);
        QCOMPARE(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()), base);

        // A detector without a hash replacing none: still a different engine.
        ModelsManager::ModelInfo unhashed;
        unhashed.fileName = QStringLiteral("p.onnx");
        unhashed.installedURL = QStringLiteral("/models/PlayerDetector/p.onnx");
        vm.setPlayerDetector(std::make_shared<FakeDetector>(), unhashed);
        const QString withModel = PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot());
        QVERIFY(withModel != base);
        // The same slot state from another file.
        unhashed.installedURL = QStringLiteral("/elsewhere/p.onnx");
        // The detector object is the same and just the path differs. For a model without a file
        // hash the path has to count, or swapping one such file for another would look like no
        // change.
        vm.setPlayerDetector(vm.customPlayerDetector(), unhashed);
        QVERIFY(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()) != withModel);
        // Removed again: back to the first hash.
        vm.setPlayerDetector(nullptr, {});
        QCOMPARE(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()), base);

        // A hash appearing changes it.
        ModelsManager::ModelInfo hashed;
        hashed.hash = QString(64, QLatin1Char('b'));
        // No classifier object is passed: the hash in the info is enough to alter the result.
        vm.setClassifier(nullptr, hashed);
        QVERIFY(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()) != base);
        vm.setClassifier(nullptr, {});

        // The players count is not in it, but the slots it rewrites are.
        OCRROIConfig fewer = vm.fullConfig();
        // setPlayersCount(6) alone leaves the hash at its base value. It moves only when a
        // configuration with six slots is set, so code that changes the number of players has to
        // update the slots as well for the engine to notice.
        fewer.playerSlots.resize(6);
        vm.setPlayersCount(6);
        QCOMPARE(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()), base);
        vm.setFullConfig(fewer);
        QVERIFY(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()) != base);
    }

    // The rebuild before the start records the hash, so the start's own rebuild sends nothing and
    // configCalls holds just what the removal causes. Without it, entry 0 would be the start's
    // update, with the detector still in place.
    void removedModelLeavesTheEngine()
    {
        Session s;
        ModelsManager::ModelInfo info; // no hash: the file could not be read
        info.installedURL = QStringLiteral("/models/BoardDetector/b.onnx");
        s.vm->setBoardDetector(std::make_shared<FakeDetector>(), info);
        s.vm->scheduleEngineRebuild(); // the screen's own, on appearance
        s.scheduler->advance(80ms);
        s.start();
        s.scheduler->advance(80ms);
        QVERIFY(s.service()->created.models.boardDetector);
        QVERIFY(s.service()->configCalls.empty());

        // The model has no file hash, so its removal has to be noticed from the state of the slot.
        // The null detector then reaches the running service through updateConfig().
        s.vm->setBoardDetector(nullptr, {});
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        QCOMPARE(s.service()->configCalls.size(), 1u);
        QVERIFY(!s.service()->configCalls[0].models.boardDetector);
    }

    // With a NaN threshold, two hashes taken from the same untouched state differ. Both rebuilds
    // therefore log an update, where a finite threshold would give "Engine config unchanged" the
    // second time.
    void nonFiniteThresholdAlwaysCountsAsAChange()
    {
        Session s;
        s.vm->setClsMinConf(std::nan(""));
        const QString first = PokerLogViewModel::engineConfigHash(s.vm->engineConfigSnapshot());
        QVERIFY(!first.isEmpty());
        QVERIFY(first != PokerLogViewModel::engineConfigHash(s.vm->engineConfigSnapshot()));
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        s.vm->scheduleEngineRebuild();
        s.scheduler->advance(80ms);
        QCOMPARE(s.log(), (QStringList{"Engine config updated", "Engine config updated"}));
    }

    // ---- CPU and log flushing ----

    void cpuUsageFollowsTheMonitorUntilStopped()
    {
        QTemporaryDir dir;
        const QString stat = dir.filePath(QStringLiteral("stat"));
        // These counters are the baseline and must be on disk before monitoring starts. The
        // expected 0.75 is (400 - 100) / (1400 - 1000); measured from zero it would be 400 / 1400,
        // about 0.29.
        writeStat(stat, 100, 900);
        Session s(stat);
        s.vm->startCPUMonitoring();
        s.vm->startCPUMonitoring(); // the second replaces the first
        QSignalSpy changed(s.vm.get(), &PokerLogViewModel::cpuUsageChanged);
        writeStat(stat, 400, 1000); // 300 busy of 400
        s.vm->cpuMonitor().tick();
        // The reading is delivered through the event loop, so the value is waited for and not read
        // straight after the tick.
        QTRY_COMPARE(s.vm->cpuUsage(), 0.75);
        QCOMPARE(changed.size(), 1);

        writeStat(stat, 400, 1400);
        s.vm->cpuMonitor().tick(); // queued, then stopped before delivery
        s.vm->stopCPUMonitoring();
        QCOMPARE(s.vm->cpuUsage(), 0.0);
        QCoreApplication::processEvents();
        QCOMPARE(s.vm->cpuUsage(), 0.0);
        // Measured from the previous write this is 400 more busy and no idle time, a usage of 1.0.
        // Staying at 0.0 shows that a tick after the stop does not reach the coordinator.
        writeStat(stat, 800, 1400);
        s.vm->cpuMonitor().tick(); // the idle monitor is nobody's
        QCoreApplication::processEvents();
        QCOMPARE(s.vm->cpuUsage(), 0.0);
    }

    void logFlushingThroughTheScreenHandler()
    {
        Session s;
        std::vector<QStringList> stored;
        s.vm->setLogFlushHandler([&](const QStringList &lines) { stored.push_back(lines); });
        // Lines travel from the buffer to the coordinator's forwarder and from there to the
        // handler set above. The two ends are set up separately, so the buffer can still flush
        // after the handler is gone.
        s.vm->logBufferService().start(PokerLogViewModel::kLogFlushInterval, s.vm->logBatchForwarder());
        s.vm->appendLog(QStringLiteral("Preset loaded: Home"));
        s.start();
        // The rebuild requested by the start is due at 80 ms, before the flush, so its line joins
        // the same batch. The handler is called once, with the lines in the order they were
        // appended.
        s.scheduler->advance(750ms);
        QCOMPARE(stored.size(), 1u);
        QCOMPARE(stored[0], (QStringList{"Preset loaded: Home", "Capture started (Screen, 24 FPS, width 1280)",
                                         "Engine config updated"}));

        // Going away: stop capture, then stop flushing. "Capture stopped" is taken
        // by the final pass and dropped with the handler.
        s.vm->stopCapture();
        s.vm->stopCPUMonitoring();
        s.vm->stopLogFlushing();
        QVERIFY(!s.vm->hasLogFlushHandler());
        s.scheduler->advance(5s);
        QCOMPARE(stored.size(), 1u);
        QVERIFY(s.log().isEmpty());
        s.vm->forwardLogBatch({QStringLiteral("late")}); // no handler: dropped
        QCOMPARE(stored.size(), 1u);
    }
};

// Creates a QCoreApplication, whose event loop settle() and QTRY_COMPARE rely on. No display is
// needed, since the tests use QImage but no windows.
QTEST_GUILESS_MAIN(TestCoordinator)
#include "test_coordinator.moc"
