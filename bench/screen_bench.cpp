// The Session screen's two steady costs on the GUI thread:
//  - storing one flushed batch of 50 log lines into a log that already holds its
//    500 lines (insert, trim to the newest 500, read back for the log card);
//  - one tile refresh of 9 player tiles and 5 board cards once the tiles exist,
//    with allocations counted per refresh: unchanged readings (the usual case at
//    8 Hz: the table changes far less often than it is refreshed) and readings
//    that alternate between two tables (every label changes).
//
// And the longest time the GUI thread is busy while the Session screen appears
// with four models of realistic size stored in its slots: a player-areas and a
// board-cards detector of about 14 MB each (generated here), a card classifier
// and a strategy model. The screen lists the displays, reads the presets and
// asks for the four models; the models load on the model worker once the first
// frame is painted, while a 1 ms timer measures the GUI thread's longest stall
// (and the most CPU time the GUI thread itself used between two ticks, which a
// busy machine does not inflate) until the models are in and the engine
// rebuild they ask for has run. On a machine with more runnable threads than
// cores the stall also holds the time the painting thread waits for a core
// (and for Qt's paint helper threads, which the cards and tiles no longer use).
// Also reported: how long the same four loads take when run on the GUI thread
// itself (the stall they used to cause), the detector's file size, the longest
// gap the timer shows on an idle GUI thread over the same time (what the
// machine's load alone costs), and the same appearance with no model stored
// (what showing and painting the screen costs by itself).
//
//     screen_bench                     # offscreen; settings, store and models in temporary folders
//     screen_bench --benchmark_filter=Flush
//     screen_bench --benchmark_filter=Appear

#include "support/GuiStallMeter.h"
#include "support/SlotModels.h"

#include "services/models/ModelsManager.h"
#include "store/ObjectStore.h"
#include "screen/cards/BoardSectionView.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/PokerLogView.h"
#include "services/capture/ScreenCaptureSource.h"
#include "recognition/text/VisionQueue.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocations{0};

} // namespace

// Every heap allocation counts: Qt's containers and strings allocate with
// malloc, the rest of C++ with operator new (which ends in malloc here too).
extern "C" void *__libc_malloc(std::size_t size);
extern "C" void *__libc_calloc(std::size_t count, std::size_t size);
extern "C" void *__libc_realloc(void *p, std::size_t size);

extern "C" void *malloc(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

extern "C" void *calloc(std::size_t count, std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *p, std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

void *operator new(std::size_t size)
{
    if (void *p = malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, std::size_t) noexcept { std::free(p); }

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

// The object store in `folder`, or none with the benchmark marked failed.
std::unique_ptr<ObjectStore> openStore(const QTemporaryDir &folder, benchmark::State &state)
{
    auto opened = ObjectStore::open(folder.filePath(QStringLiteral("quorvel.sqlite")));
    if (!opened) {
        state.SkipWithError(qPrintable(opened.error()));
        return nullptr;
    }
    return std::move(*opened);
}

void BM_FlushFiftyIntoFullLog(benchmark::State &state)
{
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store = openStore(folder, state);
    if (!store)
        return;
    PokerLogView::Dependencies deps;
    deps.displaySource = std::make_shared<NoDisplays>();
    PokerLogView view(store.get(), std::move(deps));
    QStringList full;
    for (int i = 0; i < 500; ++i)
        full << QStringLiteral("OK | Pot=%1 | Blinds=50/100 | Hero=Alice, stack=1,250, bet=50").arg(i);
    view.persistLogLines(full);
    QStringList batch;
    for (int i = 0; i < 50; ++i)
        batch << QStringLiteral("OK | Pot=%1 | Blinds=50/100 | Hero=Bob, stack=980, bet=100").arg(i);
    for (auto _ : state) {
        view.persistLogLines(batch);
        benchmark::DoNotOptimize(view.logs().size());
    }
    if (view.logs().size() != 500)
        state.SkipWithError("the log does not hold 500 lines");
    state.counters["lines"] = double(view.logs().size());
}
BENCHMARK(BM_FlushFiftyIntoFullLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

std::vector<PlayerInfo> seats(int variant)
{
    std::vector<PlayerInfo> players;
    for (int i = 0; i < 9; ++i)
        players.push_back(PlayerInfo{QStringLiteral("Player_%1").arg(i), QStringLiteral("%1").arg(1000 + 10 * i + variant),
                                     QStringLiteral("%1").arg(20 + variant), {Card{"Ah"}, Card{variant ? "Kd" : "Qs"}}});
    return players;
}

std::vector<Card> board(int variant)
{
    return {Card{"Qh"}, Card{"Jh"}, Card{"2c"}, Card{variant ? "9s" : "Td"}, Card{"back"}};
}

void tileRefresh(benchmark::State &state, bool alternate)
{
    PlayersSectionView players;
    BoardSectionView boardCard;
    players.setModelFlags(true, true);
    boardCard.setModelFlags(true, true);
    players.setPlayersCount(9);
    players.resize(600, 900);
    boardCard.resize(600, 120);
    players.show();
    boardCard.show();
    const std::vector<PlayerInfo> tables[2] = {seats(0), seats(1)};
    const std::vector<Card> boards[2] = {board(0), board(1)};
    const std::optional<QString> pots[2] = {QStringLiteral("12,500"), QStringLiteral("13,000")};
    // The tiles and badges are made by the first two refreshes.
    for (int v : {0, 1, 0}) {
        players.setDisplayedPlayers(tables[v]);
        boardCard.setBoard(boards[v], pots[v]);
    }
    QCoreApplication::processEvents();
    long long refreshes = 0;
    int v = 0;
    g_allocations = 0;
    for (auto _ : state) {
        if (alternate)
            v ^= 1;
        g_counting = true;
        players.setDisplayedPlayers(tables[v]);
        boardCard.setBoard(boards[v], pots[v]);
        g_counting = false;
        ++refreshes;
    }
    state.counters["allocs_per_refresh"] = double(g_allocations.load()) / double(std::max<long long>(1, refreshes));
}

void BM_TileRefreshUnchanged(benchmark::State &state) { tileRefresh(state, false); }
void BM_TileRefreshAlternating(benchmark::State &state) { tileRefresh(state, true); }
BENCHMARK(BM_TileRefreshUnchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TileRefreshAlternating)->Unit(benchmark::kMicrosecond);

constexpr int kHiddenUnits = 500'000; // about 14 MB per detector

bool waitUntil(const std::function<bool()> &done, int milliseconds = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// One appearance after another of the Session screen, with the four slots
// filled (or, for comparison, left built-in): the longest GUI-thread stall from
// the moment it is shown until the models are in and the engine rebuild that
// follows them has run.
void appear(benchmark::State &state, bool withModels)
{
    SlotModels models(kHiddenUnits);
    QTemporaryDir data;
    std::unique_ptr<ObjectStore> store = openStore(data, state);
    if (!store)
        return;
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
    const std::array paths{models.player, models.board, models.classifier, models.strategy};
    for (int slot = 0; slot < 4; ++slot)
        view.settings().setModelPath(slot, withModels ? std::optional(paths[slot]) : std::nullopt);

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
        const bool done = waitUntil([&] {
            return view.hasAppeared() && !view.vm().isLoadingModels()
                   && (!withModels || view.vm().customPlayerDetector() != nullptr);
        });
        loaded = std::max(loaded, double(clock.nsecsElapsed()) / 1e6);
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        // The engine rebuild the new models ask for runs 0.08 s later.
        waitUntil([] { return false; }, 250);
        longest = std::max(longest, meter.stop());
        busiest = std::max(busiest, meter.longestBusyMs());
        if (!done
            || (withModels
                && (view.vm().playerModelValidity() != ModelValidity::valid || !view.vm().customStrategyEngine()))) {
            state.SkipWithError("the models did not load");
            return;
        }
        view.hide();
        // The next appearance loads them again from scratch.
        view.vm().reloadModels(std::nullopt, std::nullopt, std::nullopt, std::nullopt);
        waitUntil([&] { return !view.vm().isLoadingModels(); });
    }

    state.counters["longest_gui_stall_ms"] = longest;
    state.counters["longest_gui_busy_ms"] = busiest;
    state.counters["idle_longest_stall_ms"] = idle;
    state.counters["until_loaded_ms"] = loaded;
    if (!withModels)
        return;
    // The same loads on the GUI thread, as they ran before.
    QElapsedTimer direct;
    direct.start();
    const ModelsManager manager(data.filePath(QStringLiteral("models")));
    const ModelsManager::LoadedModels inline_ = manager.loadModels(models.player, models.board, models.classifier, models.strategy);
    const double onGuiThread = double(direct.nsecsElapsed()) / 1e6;
    if (!inline_.playerDetector || !inline_.playerDetector->detect(QImage(64, 64, QImage::Format_RGB32)).size())
        state.SkipWithError("the large detector does not detect");
    state.counters["same_loads_on_gui_thread_ms"] = onGuiThread;
    state.counters["detector_MB"] = double(QFileInfo(models.player).size()) / (1024.0 * 1024.0);
}

void BM_AppearWithFourModels(benchmark::State &state) { appear(state, true); }
void BM_AppearWithoutModels(benchmark::State &state) { appear(state, false); }
BENCHMARK(BM_AppearWithFourModels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_AppearWithoutModels)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Private settings and data: what the screen stores must not reach a user's own.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toLocal8Bit());
    QApplication app(argc, argv);
    // As the application does at start: the text readers' pool, which also keeps
    // OpenCV to the thread that calls it (the model loads included).
    VisionQueue::prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
