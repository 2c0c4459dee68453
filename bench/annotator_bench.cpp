// The Annotator tab on a dataset folder of 2,000 nine-seat manifests, each with
// its board and player pictures and two board crops, shown as the window shows
// it (offscreen). Measured, with the GUI thread's longest stall meanwhile (target
// under 16 ms) read three ways: the longest wall gap between two 1 ms heartbeats
// (timer granularity and the machine's load included), the thread's own CPU time
// between two heartbeats, and the longest single event the thread handled:
//   - opening the folder until its first manifest is shown;
//   - Next through 100 manifests, each until it is shown;
//   - saving an edited manifest;
//   - opening the Tokens layer of a player with 3,000 tokens (target: under
//     100 ms, the list makes cells only for the rows in view);
//   - listing a folder of 20,000 snapshots (60,000 files) for its manifests,
//     against a plain readdir of the same folder (target: within 3×).
//
//     annotator_bench                 # figures, then a summary line
//     annotator_bench --benchmark_filter=Open

#include "support/GuiStallMeter.h"

#include "annotator/AnnotatorFixtures.h"
#include "annotator/VisualizerViewModel.h"
#include "annotator/files/ManifestFolder.h"
#include "annotator/views/VisualizerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

using namespace quorvel;

namespace {

constexpr int kManifests = 2000;

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The longest the GUI thread spent handling one event (an outermost one: a
// nested event loop's events count on their own), as its own CPU time.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    void resetLongestEvent() { m_longest = 0; }
    double longestEventMs() const { return m_longest; }

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        const double start = threadCpuMs();
        const bool handled = QApplication::notify(receiver, event);
        const double took = threadCpuMs() - start;
        m_longest = std::max(m_longest, took);
        --m_depth;
        return handled;
    }

private:
    int m_depth = 0;
    double m_longest = 0;
};

TimedApplication *timedApp() { return static_cast<TimedApplication *>(QCoreApplication::instance()); }

struct Worst {
    double openMs = 0;
    double openStallMs = 0;
    double stepMs = 0;
    double stepStallMs = 0;
    double saveStallMs = 0;
    double idleStallMs = 0;
    double openBusyMs = 0;
    double stepBusyMs = 0;
    double saveBusyMs = 0;
    double openEventMs = 0;
    double stepEventMs = 0;
    double saveEventMs = 0;
    double tokensStallMs = 0;
    double tokensBusyMs = 0;
    double tokensEventMs = 0;
    // The fastest of their iterations, as wall time and as the thread's CPU
    // time (which the machine's load does not stretch).
    double readdirMs = 0;
    double listingMs = 0;
    double readdirCpuMs = 0;
    double listingCpuMs = 0;
};
Worst g_worst;

// The dataset folder, made once per run.
const QString &datasetFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
        // Made when a row first needs it, so that a filtered run makes only what it reads.
        std::printf("Making %d manifests…\n", kManifests);
        const QString path = root.filePath(QStringLiteral("2025-01-31"));
        QDir().mkpath(path);
        Json::Value json = test::manifestJson(9);
        const QImage board = test::solidImage(QSize(640, 200), QColor(30, 110, 60));
        const QImage player = test::solidImage(QSize(420, 120), QColor(40, 60, 160));
        const QImage crop = test::solidImage(QSize(60, 84), QColor(230, 230, 230));
        for (int i = 0; i < kManifests; ++i) {
            const QString stamp = QStringLiteral("%1-%2-%3").arg(i / 3600, 2, 10, QLatin1Char('0'))
                                      .arg(i / 60 % 60, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0'));
            const QString crops = QStringLiteral("CardsCrops/Board/") + stamp;
            json["table"]["boardCardsCrops"] = {(crops + "/board_b1.png").toStdString(),
                                                (crops + "/board_b2.png").toStdString()};
            test::writeManifest(path, stamp, json);
            board.save(path + QStringLiteral("/board_") + stamp + QStringLiteral(".png"));
            player.save(path + QStringLiteral("/player1_") + stamp + QStringLiteral(".png"));
            QDir().mkpath(path + QLatin1Char('/') + crops);
            crop.save(path + QLatin1Char('/') + crops + QStringLiteral("/board_b1.png"));
            crop.save(path + QLatin1Char('/') + crops + QStringLiteral("/board_b2.png"));
        }
        return path;
    }();
    return folder;
}

// Runs the event loop until `done` holds, at most 30 s.
template <class Done>
bool waitFor(Done done)
{
    QElapsedTimer deadline;
    deadline.start();
    while (!done()) {
        if (deadline.elapsed() > 30000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool settled(VisualizerView &view)
{
    return !view.model().isFileWorkPending() && view.model().state().manifest.has_value();
}

void BM_OpenFolderOf2000(benchmark::State &state)
{
    const QString folder = datasetFolder();
    for (auto _ : state) {
        VisualizerView view;
        view.resize(1100, 800);
        view.show();
        QCoreApplication::processEvents();
        GuiStallMeter stalls;
        stalls.start();
        timedApp()->resetLongestEvent();
        QElapsedTimer wall;
        wall.start();
        view.model().chooseFolder(folder);
        if (!waitFor([&] { return settled(view); })) {
            state.SkipWithError("the folder did not open");
            break;
        }
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        const double stall = stalls.stop();
        state.SetIterationTime(ms / 1000.0);
        state.counters["gui_stall_ms"] = stall;
        state.counters["gui_busy_ms"] = stalls.longestBusyMs();
        state.counters["manifests"] = double(view.model().state().manifests.size());
        g_worst.openMs = std::max(g_worst.openMs, ms);
        g_worst.openStallMs = std::max(g_worst.openStallMs, stall);
        g_worst.openBusyMs = std::max(g_worst.openBusyMs, stalls.longestBusyMs());
        g_worst.openEventMs = std::max(g_worst.openEventMs, timedApp()->longestEventMs());
        state.counters["gui_event_ms"] = timedApp()->longestEventMs();
    }
}
BENCHMARK(BM_OpenFolderOf2000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_NextThrough100(benchmark::State &state)
{
    VisualizerView view;
    view.resize(1100, 800);
    view.show();
    view.model().chooseFolder(datasetFolder());
    waitFor([&] { return settled(view); });
    for (auto _ : state) {
        GuiStallMeter stalls;
        stalls.start();
        timedApp()->resetLongestEvent();
        QElapsedTimer wall;
        wall.start();
        const int steps = 100;
        for (int i = 0; i < steps; ++i) {
            view.model().stepManifest(1);
            waitFor([&] { return settled(view); });
        }
        const double perStep = double(wall.nsecsElapsed()) / 1e6 / steps;
        const double stall = stalls.stop();
        state.SetIterationTime(perStep / 1000.0);
        state.counters["gui_stall_ms"] = stall;
        state.counters["gui_busy_ms"] = stalls.longestBusyMs();
        g_worst.stepMs = std::max(g_worst.stepMs, perStep);
        g_worst.stepStallMs = std::max(g_worst.stepStallMs, stall);
        g_worst.stepBusyMs = std::max(g_worst.stepBusyMs, stalls.longestBusyMs());
        g_worst.stepEventMs = std::max(g_worst.stepEventMs, timedApp()->longestEventMs());
        state.counters["gui_event_ms"] = timedApp()->longestEventMs();
        view.model().goToFirstManifest();
        waitFor([&] { return settled(view); });
    }
}
BENCHMARK(BM_NextThrough100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SaveEdited(benchmark::State &state)
{
    VisualizerView view;
    view.resize(1100, 800);
    view.show();
    view.model().chooseFolder(datasetFolder());
    waitFor([&] { return settled(view); });
    for (auto _ : state) {
        view.model().editManifest([](DatasetManifest &m) { m.table.pot = QStringLiteral("1,250"); });
        GuiStallMeter stalls;
        stalls.start();
        timedApp()->resetLongestEvent();
        QElapsedTimer wall;
        wall.start();
        view.model().saveManifest();
        waitFor([&] { return !view.model().isFileWorkPending(); });
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        const double stall = stalls.stop();
        state.counters["gui_stall_ms"] = stall;
        state.counters["gui_busy_ms"] = stalls.longestBusyMs();
        g_worst.saveStallMs = std::max(g_worst.saveStallMs, stall);
        g_worst.saveBusyMs = std::max(g_worst.saveBusyMs, stalls.longestBusyMs());
        g_worst.saveEventMs = std::max(g_worst.saveEventMs, timedApp()->longestEventMs());
        state.counters["gui_event_ms"] = timedApp()->longestEventMs();
    }
}
BENCHMARK(BM_SaveEdited)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

constexpr int kTokens = 3000;

// One manifest whose first player has 3,000 tokens.
const QString &manyTokensFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
        const QString path = root.filePath(QStringLiteral("tokens"));
        QDir().mkpath(path);
        Json::Value json = test::manifestJson(2);
        Json::Value tokens = Json::Value::array();
        for (int i = 0; i < kTokens; ++i)
            tokens.push_back({{"text", "token " + std::to_string(i)},
                              {"box", {{0.01 * (i % 80), 0.01 * (i / 80 % 80)}, {0.05, 0.05}}},
                              {"confidence", 0.5}});
        json["players"][0]["tokens"] = tokens;
        test::writeManifest(path, QStringLiteral("12-00-00"), json);
        test::solidImage(QSize(420, 120), QColor(40, 60, 160)).save(path + QStringLiteral("/player1_12-00-00.png"));
        return path;
    }();
    return folder;
}

void BM_OpenTokensLayerOf3000(benchmark::State &state)
{
    VisualizerView view;
    view.resize(1100, 800);
    view.show();
    view.model().chooseFolder(manyTokensFolder());
    waitFor([&] { return settled(view); });
    for (auto _ : state) {
        view.model().setActiveLayer(EditLayer::cards);
        QElapsedTimer quiet;
        quiet.start();
        waitFor([&] { return quiet.elapsed() >= 100; });
        GuiStallMeter stalls;
        stalls.start();
        timedApp()->resetLongestEvent();
        QElapsedTimer wall;
        wall.start();
        // As the layer picker does, then until the window has drawn it.
        view.model().setActiveLayer(EditLayer::tokens);
        QCoreApplication::processEvents();
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        quiet.restart();
        waitFor([&] { return quiet.elapsed() >= 100; });
        state.SetIterationTime(ms / 1000.0);
        const double stall = stalls.stop();
        state.counters["gui_stall_ms"] = stall;
        state.counters["gui_busy_ms"] = stalls.longestBusyMs();
        state.counters["gui_event_ms"] = timedApp()->longestEventMs();
        g_worst.tokensStallMs = std::max(g_worst.tokensStallMs, stall);
        g_worst.tokensBusyMs = std::max(g_worst.tokensBusyMs, stalls.longestBusyMs());
        g_worst.tokensEventMs = std::max(g_worst.tokensEventMs, timedApp()->longestEventMs());
    }
}
BENCHMARK(BM_OpenTokensLayerOf3000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int kListedSnapshots = 20000;

// A day folder of 20,000 snapshots as the writer leaves them: each manifest
// beside its board and player pictures (empty files here: a listing reads
// names only), stamps with the writer's "-2" suffix for a second within one
// second.
const QString &largeFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
        std::printf("Making %d snapshots of empty files…\n", kListedSnapshots);
        const QString path = root.filePath(QStringLiteral("2025-02-01"));
        QDir().mkpath(path);
        const QByteArray base = QFile::encodeName(path) + '/';
        for (int i = 0; i < kListedSnapshots; ++i) {
            QByteArray stamp = QStringLiteral("%1-%2-%3").arg(i / 2 / 3600 % 24, 2, 10, QLatin1Char('0'))
                                   .arg(i / 2 / 60 % 60, 2, 10, QLatin1Char('0')).arg(i / 2 % 60, 2, 10, QLatin1Char('0'))
                                   .toLatin1();
            if (i % 2 == 1)
                stamp += "-2";
            for (const QByteArray &name : {"manifest_" + stamp + ".json", "board_" + stamp + ".png",
                                           "player1_" + stamp + ".png"}) {
                const int fd = ::open((base + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        return path;
    }();
    return folder;
}

// The floor: the folder read through readdir, manifest names picked by their
// first bytes, nothing decoded or sorted.
int readdirManifestCount(const QByteArray &folder)
{
    int manifests = 0;
    if (DIR *dir = ::opendir(folder.constData())) {
        while (const dirent *entry = ::readdir(dir))
            manifests += std::strncmp(entry->d_name, "manifest_", 9) == 0;
        ::closedir(dir);
    }
    return manifests;
}

// Listing the 20,000 manifests: listing=0 the floor above, listing=1 the
// Annotator's listing as a folder choice runs it.
void BM_ListingOf20000(benchmark::State &state)
{
    const bool annotator = state.range(0) == 1;
    const QString folder = largeFolder();
    const QByteArray encoded = QFile::encodeName(folder);
    double best = 1e9;
    double bestCpu = 1e9;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const double cpuStart = threadCpuMs();
        const qsizetype manifests =
            annotator ? ManifestFolder::listManifests(folder).size() : readdirManifestCount(encoded);
        const double cpu = threadCpuMs() - cpuStart;
        const double ms = double(wall.nsecsElapsed()) / 1e6;
        state.SetIterationTime(ms / 1000.0);
        state.counters["manifests"] = double(manifests);
        state.counters["thread_cpu_ms"] = cpu;
        best = std::min(best, ms);
        bestCpu = std::min(bestCpu, cpu);
    }
    (annotator ? g_worst.listingMs : g_worst.readdirMs) = best;
    (annotator ? g_worst.listingCpuMs : g_worst.readdirCpuMs) = bestCpu;
}
BENCHMARK(BM_ListingOf20000)->ArgName("listing")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(10);

// The same heartbeat with the window shown and nothing to do: what the machine's
// load alone costs the GUI thread, to read the figures above against.
void BM_IdleBaseline(benchmark::State &state)
{
    VisualizerView view;
    view.resize(1100, 800);
    view.show();
    for (auto _ : state) {
        GuiStallMeter stalls;
        stalls.start();
        QElapsedTimer wall;
        wall.start();
        waitFor([&] { return wall.elapsed() >= 1000; });
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        const double stall = stalls.stop();
        state.counters["gui_stall_ms"] = stall;
        state.counters["gui_busy_ms"] = stalls.longestBusyMs();
        g_worst.idleStallMs = std::max(g_worst.idleStallMs, stall);
    }
}
BENCHMARK(BM_IdleBaseline)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TimedApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%d manifests, longest GUI-thread stall (limit 16 ms) as: wall gap between heartbeats / the thread's CPU "
                "time between heartbeats / the longest single event:\n"
                "  open:  %.0f ms until shown, stall %.2f / %.2f / %.2f ms\n"
                "  Next:  %.1f ms a step, stall %.2f / %.2f / %.2f ms\n"
                "  save:  stall %.2f / %.2f / %.2f ms\n"
                "  Tokens layer of %d tokens (limit 100 ms): stall %.2f / %.2f / %.2f ms\n"
                "  idle window (the machine's load alone): wall gap %.2f ms\n"
                "  listing %d snapshots (limit 3x readdir), fastest run: readdir %.1f ms, manifests listed %.1f ms "
                "(%.1fx); as the thread's CPU time: %.1f ms, %.1f ms (%.1fx)\n",
                kManifests, g_worst.openMs, g_worst.openStallMs, g_worst.openBusyMs, g_worst.openEventMs, g_worst.stepMs,
                g_worst.stepStallMs, g_worst.stepBusyMs, g_worst.stepEventMs, g_worst.saveStallMs, g_worst.saveBusyMs,
                g_worst.saveEventMs, kTokens, g_worst.tokensStallMs, g_worst.tokensBusyMs, g_worst.tokensEventMs,
                g_worst.idleStallMs, kListedSnapshots, g_worst.readdirMs, g_worst.listingMs,
                g_worst.readdirMs > 0 ? g_worst.listingMs / g_worst.readdirMs : 0.0, g_worst.readdirCpuMs,
                g_worst.listingCpuMs, g_worst.readdirCpuMs > 0 ? g_worst.listingCpuMs / g_worst.readdirCpuMs : 0.0);
    return 0;
}
