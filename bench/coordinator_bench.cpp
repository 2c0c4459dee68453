// The session coordinator under a live load, on real timers: capture runs on a
// fake 30 fps source through the real capture service, a fake engine takes 25 ms
// per frame on the service's thread, and a region drag of 120 moves in 2 s asks
// for two engine rebuilds per move (the item's binding and the screen's watch of
// the configuration). Measured: the longest gap between two 1 ms heartbeats on
// the GUI thread (its longest stall, timer granularity included) and the number
// of engines built during the drag. Then the per-call costs the coordinator pays
// on the GUI thread for each result and each rebuild request.
//
//     coordinator_bench                        # Google Benchmark figures, then a summary line
//     coordinator_bench --benchmark_filter=Drag

#include "support/GuiStallMeter.h"

#include "services/capture/CaptureService.h"
#include "session/PokerLogViewModel.h"
#include "session/RecognitionEquality.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

const CaptureDisplay kDisplay{1, QStringLiteral("FAKE-1"), QRect(0, 0, 1920, 1080), true};

// Offers a 1280 × 720 frame every 1/30 s from a thread of its own.
class ThirtyFpsSource : public ScreenCaptureSource {
public:
    ~ThirtyFpsSource() override { stopStream(); }

    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &, bool, int, bool,
                                                                double) override
    {
        stopStream();
        auto stream = std::make_shared<FrameStream>();
        m_stream = stream;
        m_stop = false;
        m_producer = std::thread([this, stream] {
            QImage frame(1280, 720, QImage::Format_RGB32);
            frame.fill(Qt::darkGreen);
            auto next = std::chrono::steady_clock::now();
            while (!m_stop.load()) {
                if (!stream->offer(frame))
                    break;
                ++offered;
                next += std::chrono::microseconds(33333);
                std::this_thread::sleep_until(next);
            }
        });
        return QtFuture::makeReadyFuture(Expected<std::shared_ptr<FrameStream>>(stream));
    }

    void stopStream() override
    {
        m_stop = true;
        if (m_producer.joinable())
            m_producer.join();
        if (m_stream) {
            m_stream->finish();
            m_stream.reset();
        }
    }

    bool isRunning() const override { return m_stream != nullptr; }
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override
    {
        return QtFuture::makeReadyFuture(Expected<std::vector<CaptureDisplay>>(std::vector<CaptureDisplay>{kDisplay}));
    }

    std::atomic<int> offered{0};

private:
    std::shared_ptr<FrameStream> m_stream;
    std::thread m_producer;
    std::atomic<bool> m_stop{false};
};

class SlowEngine : public RecognitionEngine {
public:
    RecognitionResult recognize(const QImage &) override
    {
        std::this_thread::sleep_for(25ms);
        RecognitionResult result;
        const int n = ++m_count;
        result.message = QStringLiteral("OK");
        result.table.pot = QString::number(n / 2); // the table changes every second result
        result.table.blinds = QStringLiteral("1/2");
        PlayerInfo hero;
        hero.name = QStringLiteral("Hero");
        hero.stack = QStringLiteral("100");
        result.players.assign(9, hero);
        return result;
    }

private:
    int m_count = 0;
};

class CountingFactory : public OCREngineFactory {
public:
    std::shared_ptr<RecognitionEngine> makeEngine(const OCRROIConfig &, const OCREngineModels &,
                                                  const OCRThresholds &) override
    {
        ++built;
        return std::make_shared<SlowEngine>();
    }
    int built = 0;
};

template <class Predicate>
bool runUntil(Predicate done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void runFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

struct DragFigures {
    double longestStallMs = 0;
    int rebuilds = 0;
    int results = 0;
    int logLines = 0;
    int frames = 0;
};

DragFigures g_worst;

DragFigures runDrag()
{
    DragFigures figures;
    auto factory = std::make_shared<CountingFactory>();
    auto source = std::make_shared<ThirtyFpsSource>();
    PokerLogViewModel::Dependencies deps;
    deps.engineFactory = factory;
    deps.makeCaptureService = [source](std::shared_ptr<OCREngineFactory> engineFactory, const OCRROIConfig &roi,
                                       const OCREngineModels &models, const OCRThresholds &thresholds) {
        return std::unique_ptr<CaptureServiceProtocol>(
            std::make_unique<CaptureService>(source, std::move(engineFactory), roi, models, thresholds));
    };
    PokerLogViewModel vm(std::move(deps));

    // The screen's appearance: settings, displays, the first rebuild, log flushing.
    vm.setDisplays({kDisplay});
    vm.setSelectedDisplayID(kDisplay.id);
    vm.setFps(30);
    vm.setLogFlushHandler([&](const QStringList &lines) { figures.logLines += int(lines.size()); });
    vm.logBufferService().start(PokerLogViewModel::kLogFlushInterval, vm.logBatchForwarder());
    vm.scheduleEngineRebuild();
    runFor(150);

    vm.toggleCapture();
    runUntil([&] { return vm.isCapturing(); }, 2000);
    QObject::connect(vm.captureService(), &CaptureServiceProtocol::recognitionPublisher, [&] { ++figures.results; });
    runFor(300); // the start's rebuild has run (unchanged) and results flow
    const int builtBefore = factory->built;
    figures.results = 0;
    const int framesBefore = source->offered.load();

    GuiStallMeter stalls;

    // The drag: 120 moves in 2 s, each a new board rectangle and two requests.
    int moves = 0;
    QTimer drag;
    drag.setTimerType(Qt::PreciseTimer);
    drag.setInterval(2000 / 120);
    QObject::connect(&drag, &QTimer::timeout, [&] {
        OCRROIConfig config = vm.fullConfig();
        config.boardArea.x = 0.2 + 0.001 * (moves % 100);
        config.boardArea.y = 0.3 + 0.0005 * (moves % 50);
        vm.setFullConfig(config);
        vm.scheduleEngineRebuild();
        vm.scheduleEngineRebuild();
        if (++moves == 120)
            drag.stop();
    });
    stalls.start();
    drag.start();
    runUntil([&] { return moves == 120; }, 5000);
    runFor(300); // the debounced rebuild after the last move
    figures.longestStallMs = stalls.stop();
    figures.rebuilds = factory->built - builtBefore;
    figures.frames = source->offered.load() - framesBefore;

    vm.stopCapture();
    vm.stopLogFlushing();
    runFor(50);
    return figures;
}

void BM_DragWhileCapturing(benchmark::State &state)
{
    DragFigures worst;
    for (auto _ : state) {
        const DragFigures f = runDrag();
        worst.longestStallMs = std::max(worst.longestStallMs, f.longestStallMs);
        worst.rebuilds = std::max(worst.rebuilds, f.rebuilds);
        worst.results = f.results;
        worst.logLines = f.logLines;
        worst.frames = f.frames;
    }
    state.counters["longest_stall_ms"] = worst.longestStallMs;
    state.counters["engine_rebuilds"] = worst.rebuilds;
    state.counters["results"] = worst.results;
    state.counters["frames"] = worst.frames;
    state.counters["log_lines"] = worst.logLines;
    g_worst = worst;
}
BENCHMARK(BM_DragWhileCapturing)->Iterations(3)->Unit(benchmark::kMillisecond);

RecognitionResult nineSeats(const QString &pot)
{
    RecognitionResult result;
    result.message = QStringLiteral("OK");
    result.table.pot = pot;
    result.table.blinds = QStringLiteral("1/2");
    result.table.communityCards = {Card{"Ah"}, Card{"Kd"}, Card{"Qc"}, Card{"Js"}, Card{"Th"}};
    for (int i = 0; i < 9; ++i) {
        PlayerInfo p;
        p.name = QStringLiteral("Player %1").arg(i);
        p.stack = QStringLiteral("1,250.50");
        p.bet = QStringLiteral("25");
        p.cards = {Card{"As"}, Card{"Ks"}};
        result.players.push_back(p);
    }
    return result;
}

// One rebuild request's apply step: snapshot, compact JSON, SHA-256.
void BM_EngineConfigHash(benchmark::State &state)
{
    PokerLogViewModel vm;
    for (auto _ : state)
        benchmark::DoNotOptimize(PokerLogViewModel::engineConfigHash(vm.engineConfigSnapshot()));
}
BENCHMARK(BM_EngineConfigHash)->Unit(benchmark::kMicrosecond);

// The coalescer's comparison of an unchanged nine-seat table (the full walk).
void BM_SameRecognitionUnchanged(benchmark::State &state)
{
    const RecognitionResult a = nineSeats(QStringLiteral("120")), b = nineSeats(QStringLiteral("120"));
    for (auto _ : state)
        benchmark::DoNotOptimize(sameRecognition(a, b));
}
BENCHMARK(BM_SameRecognitionUnchanged)->Unit(benchmark::kNanosecond);

// Each result's summary line.
void BM_SummaryLine(benchmark::State &state)
{
    const RecognitionResult a = nineSeats(QStringLiteral("120"));
    for (auto _ : state)
        benchmark::DoNotOptimize(PokerLogViewModel::summaryLine(a));
}
BENCHMARK(BM_SummaryLine)->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_worst.frames > 0) {
        std::printf("drag of 120 moves in 2 s while capturing at 30 fps: longest GUI stall %.2f ms (limit 16), "
                    "engine rebuilds %d (limit 2), %d frames, %d results\n",
                    g_worst.longestStallMs, g_worst.rebuilds, g_worst.frames, g_worst.results);
    }
    return 0;
}
