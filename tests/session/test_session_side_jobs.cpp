// The coordinator's side jobs: dataset snapshots with their model metadata and
// log lines, auto-capture and live export started and stopped through it, and
// the settings and state it hands to their loops.

#include "CoordinatorFixture.h"

#include "recognition/types/DatasetManifest.h"
#include "services/RecordingHttpServer.h"

#include <QDir>
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// A plain green image without cards. The tests here depend on a frame having arrived, not on
// anything being recognized in it.
QImage tableFrame()
{
    QImage frame(320, 200, QImage::Format_RGB32);
    frame.fill(QColor(22, 74, 44));
    return frame;
}

// A moment whose local time is 12:00:00, whatever the time zone.
QDateTime noon()
{
    // Used as the dataset clock, it fixes the time in the file names at 12-00-00 and makes every
    // save of a test fall in the same second.
    return QDateTime(QDate(2026, 3, 14), QTime(12, 0, 0), Qt::LocalTime);
}

// The values go in exactly as given, so a test can look for the same file name, version and hash
// in the metadata of a snapshot.
ModelsManager::ModelInfo info(const QString &name, const QString &version, const QString &hash)
{
    ModelsManager::ModelInfo i;
    i.fileName = name;
    i.version = version;
    i.hash = hash;
    i.installedURL = QStringLiteral("/models/") + name;
    return i;
}

// The pot serves as the marker by which a test recognizes this state again, in the exported
// request body for instance.
RecognitionResult tableState(const QString &pot)
{
    RecognitionResult r;
    r.message = QStringLiteral("ok");
    r.table.pot = pot;
    return r;
}

// Searches all levels, because snapshots lie in folders below the dataset root. The order of the
// paths is not defined, so callers pick files by name and not by position.
QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    return files;
}

using Slot = DatasetManifest::Meta::Slot;

// An absent slot never matches, and testing it first keeps the later reads valid. Passing nullopt
// as the name demands that the slot has no model name; it does not mean that any name will do.
bool sameSlot(const std::optional<Slot> &slot, const QString &source, const std::optional<QString> &name)
{
    return slot && slot->source == source && slot->modelName == name;
}

} // namespace

// Tests that need a coordinator build their own fixture, so no log, folder or view model carries
// over from one to the next. Recognition results are published on the fixture's hand-driven
// scheduler, while auto-capture and live export run in real time and are waited for with the QTRY
// macros.
class TestSessionSideJobs : public QObject {
    Q_OBJECT

private slots:
    // ---- snapshot metadata ----

    void metadataSourcePerSlot_data()
    {
        QTest::addColumn<bool>("usesML");
        QTest::addColumn<bool>("player");
        QTest::addColumn<bool>("board");
        QTest::addColumn<bool>("classifier");
        // The order differs from the bool columns, which give the player before the board. In the
        // first row player is false and board is true, hence "ML" first and "Heuristic" second.
        QTest::addColumn<QStringList>("sources"); // board, player, classifier
        QTest::newRow("models on, board detector only") << true << false << true << false
                                                        << QStringList{"ML", "Heuristic", "Heuristic"};
        QTest::newRow("models on, all loaded") << true << true << true << true << QStringList{"ML", "ML", "ML"};
        // A loaded model alone is not enough: with the switch off, each slot must report the
        // heuristic even though its detector is there.
        QTest::newRow("models off, all loaded") << false << true << true << true
                                                << QStringList{"Heuristic", "Heuristic", "Heuristic"};
        QTest::newRow("models on, none loaded") << true << false << false << false
                                                << QStringList{"Heuristic", "Heuristic", "Heuristic"};
    }

    void metadataSourcePerSlot()
    {
        QFETCH(bool, usesML);
        QFETCH(bool, player);
        QFETCH(bool, board);
        QFETCH(bool, classifier);
        QFETCH(QStringList, sources);
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        vm.setDatasetUsesML(usesML);
        // A slot whose model did not load still carries its file name.
        vm.setPlayerDetector(player ? std::make_shared<NullDetector>() : nullptr,
                             info("p.onnx", "1", QString(64, QLatin1Char('a'))));
        vm.setBoardDetector(board ? std::make_shared<NullDetector>() : nullptr,
                            info("b.onnx", "2", QString(64, QLatin1Char('b'))));
        // Unlike the two detectors, the classifier is not set at all when it is not loaded. Its
        // slot then has no file name to carry, which is what the last branch below checks.
        if (classifier)
            vm.setClassifier(std::make_shared<NullClassifier>(), info("c.onnx", "3", QString(64, QLatin1Char('c'))));

        const DatasetManifest::Meta meta = vm.snapshotMeta();
        // Ends the test here if a slot is missing, since the lines below read through these
        // optionals unchecked.
        QVERIFY(meta.board && meta.player && meta.classifier);
        QCOMPARE(meta.board->source, std::optional<QString>(sources[0]));
        QCOMPARE(meta.player->source, std::optional<QString>(sources[1]));
        QCOMPARE(meta.classifier->source, std::optional<QString>(sources[2]));
        // Names, versions and hashes are copied whatever the source says.
        QCOMPARE(meta.player->modelName, std::optional<QString>("p.onnx"));
        QCOMPARE(meta.player->modelVersion, std::optional<QString>("1"));
        QCOMPARE(meta.board->modelName, std::optional<QString>("b.onnx"));
        QCOMPARE(meta.board->modelHash, std::optional<QString>(QString(64, QLatin1Char('b'))));
        if (classifier) {
            QCOMPARE(meta.classifier->modelName, std::optional<QString>("c.onnx"));
            QCOMPARE(meta.classifier->modelVersion, std::optional<QString>("3"));
        } else {
            // Absent values stay absent.
            QVERIFY(!meta.classifier->modelName && !meta.classifier->modelVersion && !meta.classifier->modelHash);
        }
    }

    // ---- snapshots ----

    void withoutAPreviewFrameNothingIsSaved()
    {
        CoordinatorFixture f;
        // Without capture there is nothing to wait for: the future must be finished on return,
        // before any event loop runs.
        QFuture<void> saved = f.vm->saveDatasetSnapshot();
        QVERIFY(saved.isFinished());
        // Capture runs, but no frame has arrived yet.
        f.startCapture();
        f.clearLog();
        // Saving without a frame is a silent no-op. It neither logs an error nor leaves an empty
        // dataset folder behind.
        QVERIFY(settle(f.vm->saveDatasetSnapshot()));
        QVERIFY(f.log().isEmpty());
        QVERIFY(!QFileInfo::exists(f.folder.filePath(QStringLiteral("dataset"))));
    }

    void saveWritesTheSnapshotAndLogsTheManifestName()
    {
        PokerLogViewModel::Dependencies deps;
        // The real clock would make the manifest names unpredictable and could put the two saves
        // below into different seconds, where no "-2" would be needed.
        deps.datasetClock = noon;
        CoordinatorFixture f(deps);
        PokerLogViewModel &vm = *f.vm;
        vm.setSelectedPresetName(QStringLiteral("Six max"));
        // Only the board gets a model, so the manifest read back at the end must show one "ML"
        // slot and two heuristic slots without a name.
        vm.setBoardDetector(std::make_shared<NullDetector>(), info("b.onnx", "2", QString(64, QLatin1Char('b'))));
        f.startCapture();
        f.sendPreview(tableFrame());
        f.clearLog();

        QVERIFY(settle(vm.saveDatasetSnapshot()));
        QCOMPARE(f.log(), QStringList{QStringLiteral("Dataset saved: manifest_12-00-00.json")});

        // A second snapshot in the same second gets a name of its own, and one
        // still under way when capture stops finishes and logs.
        QFuture<void> second = vm.saveDatasetSnapshot();
        // Stops capture while the second save may still be writing. The save must not be
        // cancelled, nor lose its log line.
        vm.stopCapture();
        QVERIFY(settle(second));
        // The save's line is the last one, so it came after "Capture stopped": the result is still
        // reported once capture has ended.
        QCOMPARE(f.log().last(), QStringLiteral("Dataset saved: manifest_12-00-00-2.json"));
        QVERIFY(f.log().contains(QStringLiteral("Capture stopped")));

        QStringList manifests;
        for (const QString &file : filesUnder(f.folder.filePath(QStringLiteral("dataset"))))
            if (QFileInfo(file).fileName().startsWith(QStringLiteral("manifest_")))
                manifests.append(file);
        QCOMPARE(manifests.size(), 2);
        // The leading slash and the ending tie this to the first save: in
        // "manifest_12-00-00-2.json" a "-2" stands where ".json" is expected, so it does not
        // match.
        const QStringList firsts = manifests.filter(QStringLiteral("/manifest_12-00-00.json"));
        QCOMPARE(firsts.size(), 1);
        const Expected<DatasetManifest> manifest = DatasetManifest::read(firsts.first());
        QVERIFY2(manifest, qPrintable(manifest.error()));
        QCOMPARE(manifest->presetName, std::optional<QString>("Six max"));
        QCOMPARE(manifest->roi, vm.fullConfig());
        QVERIFY(manifest->meta);
        // This test never sets the models switch, so "ML" here also shows that the switch is on
        // without being touched.
        QVERIFY(sameSlot(manifest->meta->board, "ML", QStringLiteral("b.onnx")));
        QVERIFY(sameSlot(manifest->meta->player, "Heuristic", std::nullopt));
        QVERIFY(sameSlot(manifest->meta->classifier, "Heuristic", std::nullopt));
    }

    // A failed save is logged and shown in the window (the error panel): the log
    // itself may be unable to keep the line, on the same full disk.
    void failedSaveIsLoggedAndShown()
    {
        QTemporaryDir folder;
        // The dataset folder cannot be made: a file is in its way.
        const QString blocked = folder.filePath(QStringLiteral("dataset"));
        QSaveFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // QSaveFile puts the file in place only on commit(). Without it the path would stay free,
        // the folder could be made and the save would not fail.
        QVERIFY(file.commit());
        PokerLogViewModel::Dependencies deps;
        deps.datasetRoot = blocked;
        CoordinatorFixture f(deps);
        f.startCapture();
        f.sendPreview(tableFrame());
        f.clearLog();

        QVERIFY(settle(f.vm->saveDatasetSnapshot()));
        QCOMPARE(f.log().size(), 1);
        const QString line = f.log().first();
        QVERIFY2(line.startsWith(QStringLiteral("Dataset save failed: ")), qPrintable(line));
        // Something must follow the prefix, so that the user sees a reason. Its wording may depend
        // on the system and is not checked.
        QVERIFY2(line.size() > QStringLiteral("Dataset save failed: ").size(), qPrintable(line));
        QCOMPARE(f.vm->lastErrorMessage(), std::optional<QString>(line));
    }

    void saveLine_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("failures");
        QTest::addColumn<QString>("line");
        QTest::newRow("saved") << true << QStringList{} << "Dataset saved: manifest_09-30-00.json";
        // A save with its manifest written counts as saved even when images are missing. The line
        // then gives their number and joins the reasons with "; ", so two failures read "2 of its
        // images not written: ... ; ...".
        QTest::newRow("saved with missing images")
            << true << QStringList{"board_09-30-00.png: disk full", "p1_09-30-00.png: disk full"}
            << "Dataset saved: manifest_09-30-00.json (2 of its images not written: board_09-30-00.png: disk full; "
               "p1_09-30-00.png: disk full)";
        QTest::newRow("failed") << false << QStringList{} << "Dataset save failed: Cannot create the folder /x.";
    }

    void saveLine()
    {
        QFETCH(bool, ok);
        QFETCH(QStringList, failures);
        QFETCH(QString, line);
        DatasetSaveResult result;
        // Only the last part of this path may appear in the line; the folders above it are left
        // out.
        result.manifestURL = QStringLiteral("/data/Quorvel_Dataset/2026-03-14/manifest_09-30-00.json");
        result.dayFolderURL = QStringLiteral("/data/Quorvel_Dataset/2026-03-14");
        result.stamp = QStringLiteral("09-30-00");
        result.writeFailures = failures;
        const Expected<DatasetSaveResult> outcome =
            ok ? Expected<DatasetSaveResult>(result) : Expected<DatasetSaveResult>(makeError("Cannot create the folder /x."));
        QCOMPARE(PokerLogViewModel::datasetSaveLine(outcome), line);
    }

    // ---- auto-capture ----

    void autoCaptureSettings_data()
    {
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("capturing");
        QTest::addColumn<bool>("frame");
        QTest::addColumn<double>("interval");
        QTest::addColumn<bool>("enabled");
        // Kept apart from "enabled" because the interval is reported even while auto-capture is
        // held back: 7.5 stays 7.5 with no capture or no frame.
        QTest::addColumn<double>("reported");
        QTest::newRow("all set") << true << true << true << 7.5 << true << 7.5;
        QTest::newRow("not capturing") << true << false << false << 7.5 << false << 7.5;
        QTest::newRow("capturing, no frame yet") << true << true << false << 7.5 << false << 7.5;
        QTest::newRow("switched off") << false << true << true << 7.5 << false << 7.5;
        // The coordinator raises short intervals to one second, so 0.5 is reported as 1.0.
        QTest::newRow("below a second") << true << true << true << 0.5 << true << 1.0;
        // Only the lower bound is applied here. 1000 passes unchanged, as the upper limit belongs
        // to the service.
        QTest::newRow("above the service's cap") << true << true << true << 1000.0 << true << 1000.0;
        // NaN fails every comparison, so the lower bound must be written so that it yields 1.0 and
        // does not pass NaN on to the loop.
        QTest::newRow("not a number") << true << true << true << std::numeric_limits<double>::quiet_NaN() << true << 1.0;
    }

    void autoCaptureSettings()
    {
        QFETCH(bool, switchedOn);
        QFETCH(bool, capturing);
        QFETCH(bool, frame);
        QFETCH(double, interval);
        QFETCH(bool, enabled);
        QFETCH(double, reported);
        CoordinatorFixture f;
        f.vm->setAutoCaptureEnabled(switchedOn);
        f.vm->setAutoCaptureInterval(interval);
        if (capturing)
            f.startCapture();
        if (frame)
            f.sendPreview(tableFrame());
        // This is a function, not a set of values: it looks at the coordinator each time it is
        // called. The same object therefore gives different answers before and after the reset
        // below.
        const AutoCaptureService::ConfigProvider settings = f.vm->autoCaptureConfig();
        const AutoCaptureService::Config config = settings();
        QCOMPARE(config.enabled, enabled);
        QCOMPARE(config.interval, reported);

        // The functions outlive the coordinator without reaching it.
        const AutoCaptureService::Action action = f.vm->autoCaptureAction();
        f.vm.reset();
        // With the coordinator gone, the functions fall back to fixed answers: disabled and 5 s,
        // not the interval set earlier. A loop that still asks is told to do nothing.
        QCOMPARE(settings().enabled, false);
        QCOMPARE(settings().interval, 5.0);
        // The action must still return a finished future, so that a loop waiting on it can go on
        // and end.
        QVERIFY(action().isFinished());
    }

    void autoCaptureRunsWithCaptureAndSavesSnapshots()
    {
        PokerLogViewModel::Dependencies deps;
        deps.autoCaptureSecond = 20ms; // an interval of 1 s lasts 20 ms
        CoordinatorFixture f(deps);
        PokerLogViewModel &vm = *f.vm;
        vm.setAutoCaptureInterval(1);
        // Created before the first start, so no change is missed. Starting with capture and
        // stopping with it give the two signals expected further down.
        QSignalSpy running(&vm, &PokerLogViewModel::autoCaptureIsRunningChanged);

        // Switched off at capture start: no loop.
        f.startCapture();
        QVERIFY(!vm.autoCaptureIsRunning());
        vm.stopCapture();

        vm.setAutoCaptureEnabled(true);
        f.startCapture();
        QVERIFY(vm.isCapturing());
        QVERIFY(vm.autoCaptureIsRunning());
        QVERIFY(vm.autoCaptureService().isRunning());
        QCOMPARE(vm.property("autoCaptureIsRunning").toBool(), true);
        f.clearLog();
        // Passes before the first frame save nothing.
        QTest::qWait(100);
        // The 100 ms wait spans about five intervals of 20 ms. The loop was passing all the while,
        // but without a frame it must not save or log anything.
        QVERIFY(f.log().isEmpty());

        f.sendPreview(tableFrame());
        // Two saves, not one, show that the loop goes on after its first snapshot. The long
        // timeout only bounds a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(f.log().filter(QStringLiteral("Dataset saved: manifest_")).size() >= 2, 10000);

        vm.stopCapture();
        QVERIFY(!vm.autoCaptureIsRunning());
        QVERIFY(!vm.autoCaptureService().isRunning());
        // A snapshot under way when the loop is stopped may still be finishing, so the busy state
        // is waited for and not expected to clear at once.
        QTRY_VERIFY(!vm.autoCaptureIsBusy());
        QVERIFY(running.size() >= 2);

        // The screen's switch starts and stops it through the coordinator too.
        vm.startAutoCaptureIfEnabled();
        // Capture has already stopped here. The loop runs all the same, since this call looks at
        // the switch and not at whether frames arrive.
        QVERIFY(vm.autoCaptureIsRunning());
        vm.stopAutoCapture();
        QVERIFY(!vm.autoCaptureIsRunning());
        vm.setAutoCaptureEnabled(false);
        vm.startAutoCaptureIfEnabled();
        QVERIFY(!vm.autoCaptureIsRunning());
        // The plain start ignores the switch, which is off at this point; only the "IfEnabled"
        // call respects it.
        vm.startAutoCapture();
        QVERIFY(vm.autoCaptureIsRunning());
        vm.stopAutoCapture();
    }

    // ---- live export ----

    void liveExportSettingsAndState()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        vm.setLiveExportEnabled(true);
        vm.setLiveExportURL(QStringLiteral("  http://127.0.0.1:9/x  "));
        vm.setLiveExportInterval(0.25);
        // Both providers are taken once and then called repeatedly. They must return the current
        // values, which is why the change to 90 further down shows through the same object.
        const LiveExportService::ConfigProvider settings = vm.liveExportConfig();
        const LiveExportService::StateProvider state = vm.readRecognition();
        // Passed on as they stand: the service bounds and trims them.
        QCOMPARE(settings().enabled, true);
        QCOMPARE(settings().urlString, QStringLiteral("  http://127.0.0.1:9/x  "));
        QCOMPARE(settings().interval, 0.25);
        vm.setLiveExportInterval(90);
        QCOMPARE(settings().interval, 90.0);

        // The shown result, not the latest raw one.
        f.startCapture();
        QVERIFY(!state());
        // Emits a raw result as the capture service would. It has not been published to the window
        // yet, so the state provider must still return nothing.
        emit f.service()->recognitionPublisher(tableState("10"));
        QVERIFY(!state());
        // Long enough for the publish loop to make a pass on the hand-driven clock and turn the
        // raw result into the shown one.
        f.scheduler->advance(130ms);
        QVERIFY(state());
        QCOMPARE(state()->table.pot, std::optional<QString>("10"));

        f.vm.reset();
        // After the coordinator is destroyed the provider reports a disabled export with no URL
        // and 5 s, not the 90 set before, and the state is absent.
        QCOMPARE(settings().enabled, false);
        QCOMPARE(settings().urlString, QString());
        QCOMPARE(settings().interval, 5.0);
        QVERIFY(!state());
    }

    void liveExportStartedAndStoppedThroughTheCoordinator()
    {
        // Declared before the fixture and so destroyed after it: the server is still there while
        // the view model that posts to it is torn down.
        RecordingHttpServer server;
        QVERIFY(server.listen());
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        f.startCapture();
        f.sendRecognition(tableState("125"));

        // Switched on without a URL: the loop runs and posts nothing.
        vm.setLiveExportEnabled(true);
        vm.startLiveExport();
        QVERIFY(vm.liveExportService().hasTask());
        // The task exists as soon as start returns, but the running state comes from the loop's
        // own first report, so it has to be waited for.
        QTRY_VERIFY(vm.liveExportIsRunning());
        QTest::qWait(50);
        QCOMPARE(server.connections, 0);

        // A server error is shown, and the loop keeps running.
        server.status = 500;
        vm.setLiveExportURL(server.url());
        vm.setLiveExportInterval(1);
        // A loop is already running when this is called. What matters is that one runs afterwards
        // which posts to the new URL, as the error below shows.
        vm.startLiveExport();
        QTRY_VERIFY_WITH_TIMEOUT(vm.lastLiveExportError().has_value(), 10000);
        QVERIFY2(vm.lastLiveExportError()->contains(QStringLiteral("HTTP status 500")),
                 qPrintable(*vm.lastLiveExportError()));
        QVERIFY(vm.liveExportIsRunning());

        // Once the server answers, the error clears and the shown state arrives.
        server.status = 204;
        // Nothing is restarted between the two statuses, so the error can only clear through a
        // later pass of the same loop. That proves the failure did not end it.
        QTRY_VERIFY_WITH_TIMEOUT(!vm.lastLiveExportError().has_value(), 10000);
        QVERIFY(vm.liveExportIsRunning());
        QVERIFY(!server.requests.isEmpty());
        const QJsonObject body = QJsonDocument::fromJson(server.requests.last().body).object();
        // Looks for the pot in the raw bytes, so the check does not depend on where the field
        // stands. The parsed object separately shows that the body is valid JSON with content.
        QVERIFY2(server.requests.last().body.contains("125"), server.requests.last().body.constData());
        QVERIFY(!body.isEmpty());

        // Stopped: shown as not running at once, and the loop's last report keeps it so.
        server.status = 500;
        // The server has just been set back to failing, so a post sent after this call would bring
        // the error back and be caught by the checks below.
        vm.stopLiveExport();
        QVERIFY(!vm.liveExportIsRunning());
        QVERIFY(!vm.liveExportService().hasTask());
        // Counted after the stop. The wait of 1300 ms is longer than the interval of 1 s, so a
        // loop still alive would have posted again and raised the count.
        const int posts = server.requests.size();
        QTest::qWait(1300);
        QCOMPARE(server.requests.size(), posts);
        QVERIFY(!vm.liveExportIsRunning());
        QVERIFY(!vm.lastLiveExportError());
        QVERIFY(vm.liveExportEnabled()); // the switch stays as the user left it

        // Stopping again, with no loop, only keeps it shown as stopped.
        vm.stopLiveExport();
        QVERIFY(!vm.liveExportIsRunning());
    }

    void liveExportEndsWithCapture()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        f.startCapture();
        vm.startLiveExport();
        QTRY_VERIFY(vm.liveExportIsRunning());
        vm.stopCapture();
        QVERIFY(!vm.liveExportIsRunning());
        QVERIFY(!vm.liveExportService().hasTask());
        // A new capture does not restart it.
        f.startCapture();
        // Gives the event loop time to deliver a late start, which an immediate check would miss.
        // Unlike auto-capture, the export is not tied to the start of capture.
        QTest::qWait(30);
        QVERIFY(!vm.liveExportIsRunning());
        QVERIFY(!vm.liveExportService().hasTask());
    }

    void statusReportsAreShown()
    {
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        QSignalSpy errorChanged(&vm, &PokerLogViewModel::lastLiveExportErrorChanged);
        // Reports are passed in directly, without a loop or a server, so that each change of state
        // can be checked alone.
        vm.liveExportStatusChanged(true, QStringLiteral("refused"));
        QVERIFY(vm.liveExportIsRunning());
        QCOMPARE(vm.lastLiveExportError(), std::optional<QString>("refused"));
        vm.liveExportStatusChanged(true, std::nullopt);
        QVERIFY(!vm.lastLiveExportError());
        vm.liveExportStatusChanged(false, std::nullopt);
        QVERIFY(!vm.liveExportIsRunning());
        // Absent to "refused" and back to absent are the two changes. The third report leaves the
        // error absent, so it must not emit the signal again.
        QCOMPARE(errorChanged.size(), 2);
    }
};

// Unlike the guiless variant, this creates a GUI application when Qt GUI is linked, as it is here
// for QImage, and its event loop drives the timers and network calls.
QTEST_MAIN(TestSessionSideJobs)
#include "test_session_side_jobs.moc"
