// The Session screen's two steady costs on the GUI thread:
//  - storing one flushed batch of 50 log lines into a log that already holds its
//    500 lines (insert, trim to the newest 500, read back for the log card);
//  - one tile refresh of 9 player tiles and 5 board cards once the tiles exist,
//    with allocations counted per refresh: unchanged readings (the usual case at
//    8 Hz: the table changes far less often than it is refreshed) and readings
//    that alternate between two tables (every label changes).
//
//     screen_bench                     # offscreen; the store lives in a temporary folder
//     screen_bench --benchmark_filter=Flush

#include "store/ObjectStore.h"
#include "screen/cards/BoardSectionView.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/PokerLogView.h"
#include "services/capture/ScreenCaptureSource.h"

#include <QApplication>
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

void BM_FlushFiftyIntoFullLog(benchmark::State &state)
{
    QTemporaryDir folder;
    auto opened = ObjectStore::open(folder.filePath(QStringLiteral("quorvel.sqlite")));
    if (!opened) {
        state.SkipWithError(qPrintable(opened.error()));
        return;
    }
    std::unique_ptr<ObjectStore> store = std::move(*opened);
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

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
