// The coordinator's four model slots: validity judged from the class labels,
// reloads that replace (or clear) every slot and rebuild the engine, failed loads,
// and installing a model into a slot.

#include "CoordinatorFixture.h"

#include "support/TestModels.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>

#include <atomic>

#include <sys/resource.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;


namespace {

// Tags a row of the validity table. The value travels through the int column of validityFromLabels
// and is cast back there. It is separate from ModelsManager::ModelSlot, which install() takes.
enum class Slot { player, board, classifier, strategy };

// Sends the labels to the rule of one slot, so a single data table can cover all four rules.
ModelValidity judge(Slot slot, const QStringList &labels)
{
    switch (slot) {
    case Slot::player:
        return PokerLogViewModel::playerDetectorValidity(labels);
    case Slot::board:
        return PokerLogViewModel::boardDetectorValidity(labels);
    case Slot::classifier:
        return PokerLogViewModel::classifierValidity(labels);
    case Slot::strategy:
        return PokerLogViewModel::strategyValidity(labels);
    }
    // Reached only when the int cast to Slot matches none of the four enumerators. The switch has
    // no default, which lets a compiler warn when a new enumerator is left out.
    return ModelValidity::unknown;
}

// Builds a JSON array by hand: c1 and c2 become ["c1", "c2"], and an empty list becomes [].
// Nothing is escaped, so labels passed in must not contain quotes, backslashes or control
// characters.
QString labelsJson(const QStringList &labels)
{
    QStringList quoted;
    for (const QString &label : labels)
        quoted.append(QLatin1Char('"') + label + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Model files with known labels, as a user would pick them.
struct ModelFiles {
    // Removed with everything in it when this object is destroyed, so it has to outlive the loads
    // that read from it.
    QTemporaryDir folder;

    // Writes a detector with a single box. An empty version leaves versionString out of the
    // metadata altogether, which is how a test gets a model that has no version.
    QString detector(const QString &name, const QStringList &labels, const QString &version = QString())
    {
        TestModels::DetectorSpec spec;
        spec.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        // One row with one score per label: five labels give five values of 0.1. The row has to
        // grow with the labels, or the output would no longer fit them.
        spec.scores = {std::vector<float>(std::size_t(labels.size()), 0.1f)};
        spec.metadata.insert(QStringLiteral("classLabels"), labelsJson(labels));
        if (!version.isEmpty())
            spec.metadata.insert(QStringLiteral("versionString"), version);
        return TestModels::makeDetector(folder.path(), name, spec);
    }
    // The output is fixed at 0.5 for each label. These tests look at loading and labels, not at
    // what the classifier predicts.
    QString classifier(const QString &name, const QStringList &labels)
    {
        return TestModels::makeClassifier(
            folder.path(), name, TestModels::fixedClassifier(std::vector<float>(std::size_t(labels.size()), 0.5f), labels));
    }
    QString strategy(const QString &name, const QStringList &labels)
    {
        TestModels::StrategySpec spec;
        spec.classLabels = labels;
        return TestModels::makeStrategy(folder.path(), name, spec);
    }
    // Gives a file that exists but cannot be loaded, as opposed to a path where there is no file.
    QString garbage(const QString &name) { return TestModels::writeFile(folder.path(), name, "not a model"); }
};

// Installs on the model worker and waits for the outcome (and the reload it starts).
std::optional<QString> install(PokerLogViewModel &vm, const QString &source, ModelsManager::ModelSlot slot)
{
    const QFuture<std::optional<QString>> installed = vm.installModel(source, slot);
    // The count is checked before result() is called, because a finished future can be without a
    // result, for instance after a cancel. A future that did not settle, one without a result and
    // a failed install all come back as nullopt.
    if (!settle(installed) || installed.resultCount() != 1)
        return std::nullopt;
    return installed.result();
}

// Accepts exactly 64 lower-case hex digits. A missing hash gives false, so callers need no check
// of their own before this one.
bool isSha256(const std::optional<QString> &hash)
{
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return hash && hex.match(*hash).hasMatch();
}

} // namespace

// The tests that load model files declare ModelFiles before the fixture. Locals are destroyed in
// reverse order, so the coordinator goes first and the files on disk outlive it. Keep that order
// in new tests.
class TestModelReload : public QObject {
    Q_OBJECT

private slots:
    // The rows pin down where the four rules differ. A player detector needs a card box to be
    // partial, while one board box is enough for a board detector. A strategy counts basic
    // actions: three make it valid, one or two partial, none invalid, and a single unknown or
    // blank label spoils the whole list.
    void validityFromLabels_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<ModelValidity>("validity");
        const int player = int(Slot::player), board = int(Slot::board), classifier = int(Slot::classifier),
                  strategy = int(Slot::strategy);

        QTest::newRow("player: all five in any case, extras ignored")
            << player << QStringList{"C1", "c2", "Name", "STACK", "bet", "extra"} << ModelValidity::valid;
        QTest::newRow("player: a card box alone") << player << QStringList{"c2"} << ModelValidity::partial;
        QTest::newRow("player: text boxes without cards") << player << QStringList{"name", "stack"}
                                                          << ModelValidity::invalid;
        // Detector labels ignore case but keep their spaces, unlike strategy labels, which are
        // trimmed first. With the space in front, " c1" is not a card box, and no other label is
        // there to count.
        QTest::newRow("player: labels are not trimmed") << player << QStringList{" c1"} << ModelValidity::invalid;
        QTest::newRow("player: no labels") << player << QStringList{} << ModelValidity::unknown;

        QTest::newRow("board: all five") << board << QStringList{"Board1", "BOARD2", "board3", "board4", "board5"}
                                         << ModelValidity::valid;
        QTest::newRow("board: one of five, counted once") << board << QStringList{"board1", "board1", "pot"}
                                                          << ModelValidity::partial;
        QTest::newRow("board: four of five") << board << QStringList{"board1", "board2", "board3", "board5"}
                                             << ModelValidity::partial;
        QTest::newRow("board: none of them") << board << QStringList{"pot"} << ModelValidity::invalid;
        QTest::newRow("board: no labels") << board << QStringList{} << ModelValidity::unknown;

        QTest::newRow("classifier: any labels") << classifier << QStringList{"whatever"} << ModelValidity::valid;
        // The classifier is the odd one out: no labels means partial here and unknown for the
        // other three slots. The tests for cleared slots and failed loads expect partial from an
        // empty classifier slot for this reason.
        QTest::newRow("classifier: no labels") << classifier << QStringList{} << ModelValidity::partial;

        // After trimming and lower-casing, "  CALL \n" counts as call, so the list holds three
        // basic actions.
        QTest::newRow("strategy: three basic actions, trimmed and lower-cased")
            << strategy << QStringList{"Fold", "  CALL \n", "raise"} << ModelValidity::valid;
        QTest::newRow("strategy: one basic action") << strategy << QStringList{"fold", "wait"} << ModelValidity::partial;
        QTest::newRow("strategy: no basic action") << strategy << QStringList{"wait", "allin"} << ModelValidity::invalid;
        QTest::newRow("strategy: an unknown action") << strategy << QStringList{"fold", "shove"}
                                                     << ModelValidity::invalid;
        // Fold, call and raise would be valid by themselves. The label of spaces is empty once
        // trimmed and makes the list invalid, rather than being skipped.
        QTest::newRow("strategy: a blank label") << strategy << QStringList{"fold", "call", "raise", "   "}
                                                 << ModelValidity::invalid;
        QTest::newRow("strategy: all three spellings of all-in")
            << strategy << QStringList{"fold", "check", "call", "allin", "all-in", "all_in"} << ModelValidity::valid;
        // ALL_IN becomes all_in, which is a known label but not a basic action. That leaves fold
        // and call, two of the three needed, hence partial.
        QTest::newRow("strategy: all_in with two basic actions") << strategy << QStringList{"fold", "ALL_IN", "call"}
                                                                 << ModelValidity::partial;
        QTest::newRow("strategy: no labels") << strategy << QStringList{} << ModelValidity::unknown;
    }

    void validityFromLabels()
    {
        QFETCH(int, slot);
        QFETCH(QStringList, labels);
        QFETCH(ModelValidity, validity);
        QCOMPARE(judge(Slot(slot), labels), validity);
    }

    // Follows two reloads in a row through the coordinator and into the capture service, to show
    // that the second one leaves nothing of the first behind.
    void reloadReplacesTheModelsAndRebuildsTheEngine()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        f.startCapture();
        f.runRebuild();
        FakeCaptureService *service = f.service();
        QVERIFY(service);
        // Starting the capture already configures the engine, so the later checks count from this
        // number and not from zero.
        const std::size_t rebuildsBefore = service->configCalls.size();

        QSignalSpy playerChanged(&vm, &PokerLogViewModel::playerModelSlotChanged);
        const QString player = files.detector("players.onnx", {"c1", "c2", "name", "stack", "bet"}, "3.1");
        const QString board = files.detector("board.onnx", {"board1", "board2", "board3", "board4", "board5"});
        const QString classifier = files.classifier("cards.onnx", {"Ah", "Kd", "back"});
        const QString strategy = files.strategy("policy.json", {"fold", "call", "raise"});
        QVERIFY(settle(vm.reloadModels(player, board, classifier, strategy)));
        QVERIFY(!playerChanged.isEmpty());

        QVERIFY(vm.customPlayerDetector() && vm.customBoardDetector() && vm.customClassifier()
                && vm.customStrategyEngine());
        // The expected value is spelled out as an optional because QCOMPARE wants the same type on
        // both sides. A plain string would not compile against the optional getter.
        QCOMPARE(vm.playerDetectorFileName(), std::optional<QString>("players.onnx"));
        QCOMPARE(vm.playerDetectorLabels(), (QStringList{"c1", "c2", "name", "stack", "bet"}));
        QCOMPARE(vm.playerModelVersion(), std::optional<QString>("3.1"));
        QVERIFY(isSha256(vm.playerModelHash()));
        QCOMPARE(vm.boardDetectorFileName(), std::optional<QString>("board.onnx"));
        QCOMPARE(vm.classifierFileName(), std::optional<QString>("cards.onnx"));
        QCOMPARE(vm.classifierLabels(), (QStringList{"Ah", "Kd", "back"}));
        QCOMPARE(vm.strategyFileName(), std::optional<QString>("policy.json"));
        QCOMPARE(vm.strategyLabels(), (QStringList{"fold", "call", "raise"}));
        QVERIFY(isSha256(vm.strategyModelHash()));
        QCOMPARE(vm.playerModelValidity(), ModelValidity::valid);
        QCOMPARE(vm.boardModelValidity(), ModelValidity::valid);
        QCOMPARE(vm.classifierModelValidity(), ModelValidity::valid);
        QCOMPARE(vm.strategyModelValidity(), ModelValidity::valid);
        // The view reads the same values through the meta-object.
        QCOMPARE(vm.property("playerModelValidity").value<ModelValidity>(), ModelValidity::valid);

        // The running engine gets the new card models after the debounce.
        QVERIFY(vm.isEngineRebuildPending());
        // Runs the pending rebuild now. Until then the service still has its old configuration, so
        // the count below must not be read earlier.
        f.runRebuild();
        // Four slots changed but only one call was added: the slot changes of one reload are
        // gathered into a single rebuild.
        QCOMPARE(service->configCalls.size(), rebuildsBefore + 1);
        // This refers into the list of recorded calls, which may move when another call is added.
        // It is used only before the next rebuild, and the last check of this test asks for back()
        // again.
        const OCREngineModels &engine = service->configCalls.back().models;
        QCOMPARE(engine.playerDetector, vm.customPlayerDetector());
        QCOMPARE(engine.boardDetector, vm.customBoardDetector());
        QCOMPARE(engine.classifier, vm.customClassifier());
        QVERIFY(f.log().contains(QStringLiteral("Engine config updated")));

        // Another player model replaces the first one, and the engine follows.
        const auto firstPlayer = vm.customPlayerDetector();
        // Only the two card labels and no version. The validity therefore has to drop from valid
        // to partial, and the version has to become empty instead of staying at 3.1.
        const QString other = files.detector("players2.onnx", {"c1", "c2"});
        QVERIFY(settle(vm.reloadModels(other, board, classifier, strategy)));
        QVERIFY(vm.customPlayerDetector() && vm.customPlayerDetector() != firstPlayer);
        QCOMPARE(vm.playerDetectorFileName(), std::optional<QString>("players2.onnx"));
        QCOMPARE(vm.playerModelValidity(), ModelValidity::partial);
        QVERIFY(!vm.playerModelVersion());
        f.runRebuild();
        QCOMPARE(service->configCalls.size(), rebuildsBefore + 2);
        QCOMPARE(service->configCalls.back().models.playerDetector, vm.customPlayerDetector());
    }

    // A path of nullopt means "empty this slot", not "leave it as it is". All four slots are
    // filled first so that there is something to clear.
    void reloadWithoutPathsClearsEverySlot()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        QVERIFY(settle(vm.reloadModels(files.detector("p.onnx", {"c1"}), files.detector("b.onnx", {"board1"}),
                                       files.classifier("c.onnx", {"Ah"}),
                                       files.strategy("s.json", {"fold", "call", "raise"}))));
        // Uses up the rebuild asked for by the first reload. Otherwise the pending check further
        // down would pass even if clearing the slots asked for nothing.
        f.runRebuild();
        QVERIFY(vm.customPlayerDetector() && vm.customStrategyEngine());

        QSignalSpy strategyChanged(&vm, &PokerLogViewModel::strategyModelSlotChanged);
        QVERIFY(settle(vm.reloadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
        QVERIFY(!strategyChanged.isEmpty());
        QVERIFY(!vm.customPlayerDetector() && !vm.customBoardDetector() && !vm.customClassifier()
                && !vm.customStrategyEngine());
        // Comparing with a default ModelInfo catches a leftover name, hash or label list without
        // naming the fields one by one.
        for (const ModelsManager::ModelInfo *info :
             {&vm.playerModelInfo(), &vm.boardModelInfo(), &vm.classifierModelInfo(), &vm.strategyModelInfo()})
            QCOMPARE(*info, ModelsManager::ModelInfo{});
        QCOMPARE(vm.playerModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.boardModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.classifierModelValidity(), ModelValidity::partial);
        QCOMPARE(vm.strategyModelValidity(), ModelValidity::unknown);

        // The removed models leave the engine configuration.
        QVERIFY(vm.isEngineRebuildPending());
        // Emptied so that the comparison below sees only what this rebuild logs, and would notice
        // a second entry.
        f.clearLog();
        f.runRebuild();
        QCOMPARE(f.log(), QStringList{QStringLiteral("Engine config updated")});
    }

    // No event loop runs between the call and the first checks. Even if the worker finishes early,
    // its result cannot be published in between, so these checks do not depend on timing.
    void reloadReturnsAtOnceAndShowsItIsLoading()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        QSignalSpy loading(&vm, &PokerLogViewModel::isLoadingModelsChanged);
        const QFuture<void> reload =
            vm.reloadModels(files.detector("p.onnx", {"c1", "c2"}), std::nullopt, std::nullopt, std::nullopt);
        // The files are read on the model worker: nothing is published yet.
        QVERIFY(vm.isLoadingModels());
        // The flag goes up inside the call itself, before any event is handled. The second signal,
        // counted at the end, is the flag going down.
        QCOMPARE(loading.size(), 1);
        QVERIFY(!vm.customPlayerDetector());
        QVERIFY(!vm.playerDetectorFileName());
        QVERIFY(settle(reload));
        QVERIFY(!vm.isLoadingModels());
        QCOMPARE(loading.size(), 2);
        QVERIFY(vm.customPlayerDetector());
        QVERIFY(vm.isEngineRebuildPending());
    }

    void theNewestReloadWins()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        QStringList published;
        // Notes the file name at the moment of each signal. Looking only at the final state would
        // miss an older model that was shown briefly and then replaced.
        connect(&vm, &PokerLogViewModel::playerModelSlotChanged, this,
                [&] { published << vm.playerDetectorFileName().value_or(QStringLiteral("none")); });
        QSignalSpy loading(&vm, &PokerLogViewModel::isLoadingModelsChanged);
        // Writes the model file on this thread and then asks for the load, so the file is complete
        // before the worker can open it. Only the player slot is used.
        const auto reload = [&](const char *name) {
            return vm.reloadModels(files.detector(QLatin1String(name), {"c1"}), std::nullopt, std::nullopt,
                                   std::nullopt);
        };
        std::vector<QFuture<void>> reloads{reload("a.onnx")};
        // The first load gets under way (and likely done) before the others are
        // asked for; its result reaches this thread only after them.
        QThread::msleep(200);
        reloads.push_back(reload("b.onnx"));
        reloads.push_back(reload("c.onnx"));
        // Requests that were overtaken have to finish too. A future left open would keep its
        // caller waiting for good.
        for (const QFuture<void> &reload : reloads)
            QVERIFY(settle(reload));
        // The older requests leave no trace, not even for a moment.
        QVERIFY(!published.isEmpty());
        // Compared as a set because the slot signal may come more than once for the same model.
        // What matters is that a.onnx and b.onnx are absent.
        QCOMPARE(QSet<QString>(published.begin(), published.end()), QSet<QString>{QStringLiteral("c.onnx")});
        QCOMPARE(vm.playerDetectorFileName(), std::optional<QString>("c.onnx"));
        QCOMPARE(vm.requestedModelPaths().playerDetector, std::optional(files.folder.filePath("c.onnx")));
        // Loading from the first request until the newest one is shown.
        QCOMPARE(loading.size(), 2);
        QVERIFY(!vm.isLoadingModels());
    }

    // While the screen paints its first frame the worker's work waits: loads
    // show they are loading, and keep their place among newer requests.
    void heldModelWorkWaitsForTheRelease()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        // The hold has to be in place before the first request, or the worker could start on it at
        // once.
        vm.holdModelWork();
        const QFuture<void> older =
            vm.reloadModels(files.detector("a.onnx", {"c1"}), std::nullopt, std::nullopt, std::nullopt);
        const QFuture<void> newer =
            vm.reloadModels(files.detector("b.onnx", {"c1"}), std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(vm.isLoadingModels());
        // Waits with the event loop running, so a result that slipped past the hold would be
        // delivered and make the next checks fail. A plain sleep would hide it.
        QTest::qWait(300);
        QVERIFY(!older.isFinished());
        QVERIFY(!vm.customPlayerDetector());
        QVERIFY(vm.isLoadingModels());
        vm.releaseModelWork();
        // The older load still completes after the release, but the file name below is that of the
        // newer request.
        QVERIFY(settle(older));
        QVERIFY(settle(newer));
        QCOMPARE(vm.playerDetectorFileName(), std::optional<QString>("b.onnx"));
        QVERIFY(!vm.isLoadingModels());
    }

    // The worker yields the CPU to the window: QThread priorities do nothing on
    // Linux, its nice value must.
    void theModelWorkerRunsBelowTheCallersPriority()
    {
        QTemporaryDir folder;
        // The queue is tested by itself, without a coordinator. It needs nothing but a
        // ModelsManager on an empty folder.
        ModelLoadQueue queue{ModelsManager(folder.path())};
        // Nice values run from -20 to 19, so -100 can only mean that the probe has not run yet. It
        // is atomic because the worker writes it while this thread polls it.
        std::atomic<int> workerNice{-100};
        // The pointer serves only for its deleter, which runs on the thread that drops the last
        // reference. Handing that reference to the queue makes the worker measure its own nice
        // value. Linux keeps nice values per thread, hence gettid() and not getpid().
        std::shared_ptr<const void> probe(new int(0), [&workerNice](const int *value) {
            workerNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            delete value;
        });
        // Moved, not copied: a copy kept here would hold the object alive and the deleter would
        // not run on the worker.
        queue.dispose({std::move(probe)});
        QTRY_VERIFY(workerNice != -100);
        const int own = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        // A higher nice value means a lower priority. With the caller at 0, any worker value from
        // 1 upwards passes.
        QVERIFY2(workerNice > own, qPrintable(QStringLiteral("worker %1, caller %2").arg(workerNice.load()).arg(own)));
    }

    // A file that cannot be parsed and a file that is not there must leave the coordinator in the
    // same state, so both rows share one set of checks.
    void failedLoadLeavesAnEmptySlotWithItsFileName_data()
    {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("not a model") << true;
        QTest::newRow("missing file") << false;
    }

    void failedLoadLeavesAnEmptySlotWithItsFileName()
    {
        QFETCH(bool, fileExists);
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        // Either writes the bad file and returns its path, or only builds a path inside the folder
        // where nothing has been written.
        auto path = [&](const QString &name) {
            return fileExists ? files.garbage(name) : files.folder.filePath(name);
        };
        QVERIFY(settle(vm.reloadModels(path("p.onnx"), path("b.onnx"), path("c.onnx"), path("s.json"))));

        QVERIFY(!vm.customPlayerDetector() && !vm.customBoardDetector() && !vm.customClassifier()
                && !vm.customStrategyEngine());
        // The name comes from the requested path, not from the model, so it is there even though
        // nothing was loaded. Labels, hash and version stay empty.
        QCOMPARE(vm.playerDetectorFileName(), std::optional<QString>("p.onnx"));
        QCOMPARE(vm.boardDetectorFileName(), std::optional<QString>("b.onnx"));
        QCOMPARE(vm.classifierFileName(), std::optional<QString>("c.onnx"));
        QCOMPARE(vm.strategyFileName(), std::optional<QString>("s.json"));
        QVERIFY(vm.playerDetectorLabels().isEmpty() && vm.strategyLabels().isEmpty());
        QVERIFY(!vm.playerModelHash() && !vm.playerModelVersion() && !vm.strategyModelHash());
        QCOMPARE(vm.playerModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.boardModelValidity(), ModelValidity::unknown);
        QCOMPARE(vm.classifierModelValidity(), ModelValidity::partial);
        QCOMPARE(vm.strategyModelValidity(), ModelValidity::unknown);
        // Nothing is logged or shown for it: the Models panel tells the story.
        QVERIFY(!vm.lastErrorMessage());
        QVERIFY(f.log().isEmpty());
    }

    void installPutsTheModelInItsSlotAndReloads()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        const QString strategy = files.strategy("s.json", {"fold", "call", "raise"});
        // The fields follow the argument order of the other reloadModels: player, board,
        // classifier, strategy. Only the strategy has a path here.
        const PokerLogViewModel::ModelPaths stored{std::nullopt, std::nullopt, std::nullopt, strategy};
        QVERIFY(settle(vm.reloadModels(stored)));
        // Uses up the rebuild of this first reload, so the pending check at the end can only be
        // met by the install.
        f.runRebuild();

        const QString source = files.detector("board.onnx", {"board1", "board2", "board3", "board4", "board5"});
        const std::optional<QString> installed = install(vm, source, ModelsManager::ModelSlot::boardDetector);
        QVERIFY(installed);
        QCOMPARE(QFileInfo(*installed).fileName(), QStringLiteral("board.onnx"));
        // The installed copy keeps its file name and goes into a folder for its slot, here
        // models/BoardDetector/board.onnx below the fixture's folder.
        QCOMPARE(QFileInfo(*installed).dir().dirName(), QStringLiteral("BoardDetector"));
        QVERIFY(installed->startsWith(f.folder.filePath(QStringLiteral("models"))));
        QVERIFY(QFileInfo(*installed).isFile());

        QVERIFY(vm.customBoardDetector());
        QCOMPARE(vm.boardModelInfo().installedURL, installed);
        QCOMPARE(vm.boardModelValidity(), ModelValidity::valid);
        // The other slots are reloaded from the stored paths.
        QVERIFY(vm.customStrategyEngine());
        QCOMPARE(vm.strategyFileName(), std::optional<QString>("s.json"));
        // Reloading from the stored paths also means that a slot without a path stays empty.
        QVERIFY(!vm.customPlayerDetector());
        QVERIFY(!vm.lastErrorMessage());
        QVERIFY(vm.isEngineRebuildPending());
    }

    // An install ends with a reload of its own. That reload must use the paths wanted when the
    // install finishes; with those from when it was asked for, b.onnx would come back after the
    // reset.
    void aSlotResetWhileAnInstallRunsStaysReset()
    {
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;
        const QString board = files.detector("b.onnx", {"board1", "board2", "board3", "board4", "board5"});
        QVERIFY(settle(vm.reloadModels(std::nullopt, board, std::nullopt, std::nullopt)));
        QVERIFY(vm.customBoardDetector());

        // The install is asked for first; the board slot is reset before it is done.
        const QFuture<std::optional<QString>> installed =
            vm.installModel(files.classifier("cards.onnx", {"Ah"}), ModelsManager::ModelSlot::classifier);
        const QFuture<void> reset = vm.reloadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        QVERIFY(settle(installed));
        QVERIFY(settle(reset));
        // Both futures can be done while a reload is still under way, so the flag is polled before
        // the slots are read.
        QTRY_VERIFY(!vm.isLoadingModels());
        QVERIFY(installed.result());
        QVERIFY(vm.customClassifier());
        QVERIFY(!vm.customBoardDetector());
        QVERIFY(!vm.boardDetectorFileName());
        // The installed path has become the requested one, so the reset asked for after the
        // install did not wipe it out.
        QCOMPARE(vm.requestedModelPaths().classifier, installed.result());
    }

    // An empty reasonPart is contained in any message. Those rows check only that some reason
    // follows the prefix, not its wording.
    void failedInstallIsShownAndLoggedAndChangesNothing_data()
    {
        QTest::addColumn<QString>("sourceName");
        QTest::addColumn<bool>("writeGarbage");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("missing source") << "gone.onnx" << false << "does not exist";
        QTest::newRow("not a model") << "broken.onnx" << true << "";
        QTest::newRow("core ml") << "cards.mlmodel" << true << "";
    }

    void failedInstallIsShownAndLoggedAndChangesNothing()
    {
        QFETCH(QString, sourceName);
        QFETCH(bool, writeGarbage);
        QFETCH(QString, reasonPart);
        ModelFiles files;
        CoordinatorFixture f;
        PokerLogViewModel &vm = *f.vm;

        // A working classifier sits in the slot already.
        const std::optional<QString> first =
            install(vm, files.classifier("good.onnx", {"Ah"}), ModelsManager::ModelSlot::classifier);
        QVERIFY(first);
        // Uses up the rebuild of the good install, and the log is emptied next. Whatever is
        // pending or logged afterwards belongs to the failed install.
        f.runRebuild();
        f.clearLog();
        const auto loaded = vm.customClassifier();
        QVERIFY(loaded);

        const QString source = writeGarbage ? files.garbage(sourceName) : files.folder.filePath(sourceName);
        QSignalSpy slotChanged(&vm, &PokerLogViewModel::classifierModelSlotChanged);
        const std::optional<QString> installed = install(vm, source, ModelsManager::ModelSlot::classifier);
        QVERIFY(!installed);

        const std::optional<QString> message = vm.lastErrorMessage();
        QVERIFY(message);
        QVERIFY2(message->startsWith(QStringLiteral("Failed to install model: ")), qPrintable(*message));
        // Requires text after the prefix, so a failure without a reason does not pass.
        QVERIFY2(message->size() > QStringLiteral("Failed to install model: ").size(), qPrintable(*message));
        QVERIFY2(message->contains(reasonPart), qPrintable(*message));
        // The log holds this one entry, with the same wording the user is shown.
        QCOMPARE(f.log(), QStringList{*message});

        // Nothing reloaded, nothing to rebuild, and the installed file is intact.
        QCOMPARE(slotChanged.size(), 0);
        QCOMPARE(vm.customClassifier(), loaded);
        QCOMPARE(vm.classifierFileName(), std::optional<QString>("good.onnx"));
        QVERIFY(!vm.isEngineRebuildPending());
        QVERIFY(QFileInfo(*first).isFile());
        // Hashes the file on disk again and compares it with the hash noted at load time. A file
        // that was overwritten but still exists would get past the check above, not this one.
        QCOMPARE(ModelsManager::sha256Hex(*first), vm.classifierModelHash());
    }
};

// Runs with a core application only, so no display is needed. The event loop it provides is what
// delivers the worker's results to this thread.
QTEST_GUILESS_MAIN(TestModelReload)
#include "test_model_reload.moc"
