// The longest time the GUI thread is busy while the Session screen appears with
// four models of realistic size stored in its slots: a player-areas and a
// board-cards detector of about 16 MB each (generated here), a card classifier
// and a strategy model. The screen lists the displays, reads the presets and
// asks for the four models; the models load on the model worker while a 1 ms
// timer measures the GUI thread's longest stall (and the most CPU time the GUI
// thread used between two ticks, which a busy machine does not inflate). Also
// reported: how long the
// same four loads take when run on the GUI thread itself (the stall they used
// to cause), the detector's file size, and the longest gap the timer shows on
// an idle GUI thread over the same time (what the machine's load alone costs).
//
//     session_appear_bench            # offscreen; settings and data in a temporary folder

#include "support/GuiStallMeter.h"
#include "support/TestModels.h"

#include "screen/PokerLogView.h"
#include "services/capture/ScreenCaptureSource.h"
#include "services/models/ModelsManager.h"
#include "store/ObjectStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

class NoDisplays : public ScreenCaptureSource {
public:
    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &, bool, int, bool,
                                                                double) override
    {
        return QtFuture::makeReadyFuture(Expected<std::shared_ptr<FrameStream>>(makeError(QStringLiteral("none"))));
    }
    void stopStream() override {}
    bool isRunning() const override { return false; }
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override
    {
        return QtFuture::makeReadyFuture(Expected<std::vector<CaptureDisplay>>(std::vector<CaptureDisplay>{}));
    }
};

constexpr int kHiddenUnits = 500'000; // about 14 MB per detector

struct Models {
    QTemporaryDir folder;
    QString player, board, classifier, strategy;

    Models()
    {
        TestModels::DetectorSpec detector;
        detector.boxes = {{0.5f, 0.5f, 0.25f, 0.25f}};
        detector.scores = {{0.9f, 0.1f, 0.0f, 0.0f, 0.0f}};
        detector.hiddenUnits = kHiddenUnits;
        detector.metadata.insert(QStringLiteral("classLabels"), QStringLiteral(R"(["c1","c2","name","stack","bet"])"));
        player = TestModels::makeDetector(folder.path(), QStringLiteral("players.onnx"), detector);
        detector.metadata.insert(QStringLiteral("classLabels"),
                                 QStringLiteral(R"(["board1","board2","board3","board4","board5"])"));
        board = TestModels::makeDetector(folder.path(), QStringLiteral("board.onnx"), detector);
        classifier = TestModels::makeClassifier(
            folder.path(), QStringLiteral("cards.onnx"),
            TestModels::fixedClassifier({0.5f, 0.3f, 0.2f}, {QStringLiteral("Ah"), QStringLiteral("Kd"), QStringLiteral("back")}));
        strategy = TestModels::makeStrategy(folder.path(), QStringLiteral("strategy.json"));
    }
};

bool waitUntil(const std::function<bool()> &done, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

void BM_AppearWithFourModels(benchmark::State &state)
{
    Models models;
    QTemporaryDir data;
    auto opened = ObjectStore::open(data.filePath(QStringLiteral("quorvel.sqlite")));
    if (!opened) {
        state.SkipWithError(qPrintable(opened.error()));
        return;
    }
    std::unique_ptr<ObjectStore> store = std::move(*opened);
    PokerLogView::Dependencies deps;
    deps.displaySource = std::make_shared<NoDisplays>();
    deps.coordinator.modelsRoot = data.filePath(QStringLiteral("models"));
    deps.coordinator.datasetRoot = data.filePath(QStringLiteral("dataset"));
    PokerLogView view(store.get(), std::move(deps));
    view.resize(1100, 800);
    // The first appearance builds and paints the whole screen; what is measured
    // is every later one, as when the user comes back to the tab.
    view.show();
    if (!waitUntil([&] { return view.hasAppeared() && !view.vm().isLoadingModels(); })) {
        state.SkipWithError("the screen did not appear");
        return;
    }
    view.hide();
    for (int slot = 0; slot < 4; ++slot)
        view.settings().setModelPath(slot, std::array{models.player, models.board, models.classifier, models.strategy}[slot]);

    GuiStallMeter meter;
    // What the machine alone does to a 1 ms timer: the same wait with nothing to do.
    meter.start();
    waitUntil([] { return false; }, 1500);
    const double idle = meter.stop();
    double longest = 0;
    double busiest = 0;
    double loaded = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        meter.start();
        clock.start();
        view.show();
        const bool done = waitUntil([&] { return !view.vm().isLoadingModels() && view.vm().customPlayerDetector(); });
        loaded = std::max(loaded, double(clock.nsecsElapsed()) / 1e6);
        longest = std::max(longest, meter.stop());
        busiest = std::max(busiest, meter.longestBusyMs());
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        if (!done || view.vm().playerModelValidity() != ModelValidity::valid || !view.vm().customStrategyEngine()) {
            state.SkipWithError("the models did not load");
            return;
        }
        view.hide();
        // The next appearance loads them again from scratch.
        view.vm().reloadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        waitUntil([&] { return !view.vm().isLoadingModels(); });
    }

    // The same loads on the GUI thread, as they ran before.
    QElapsedTimer direct;
    direct.start();
    const ModelsManager manager(data.filePath(QStringLiteral("models")));
    const ModelsManager::LoadedModels inline_ = manager.loadModels(models.player, models.board, models.classifier, models.strategy);
    const double onGuiThread = double(direct.nsecsElapsed()) / 1e6;
    if (!inline_.playerDetector || !inline_.playerDetector->detect(QImage(64, 64, QImage::Format_RGB32)).size())
        state.SkipWithError("the large detector does not detect");

    state.counters["longest_gui_stall_ms"] = longest;
    state.counters["longest_gui_busy_ms"] = busiest;
    state.counters["idle_longest_stall_ms"] = idle;
    state.counters["until_loaded_ms"] = loaded;
    state.counters["same_loads_on_gui_thread_ms"] = onGuiThread;
    state.counters["detector_MB"] = double(QFileInfo(models.player).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_AppearWithFourModels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Private settings: the stored model paths must not reach a user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
