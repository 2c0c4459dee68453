// The Annotator tab on a dataset folder of 2,000 nine-seat manifests, each with
// its board and player pictures and two board crops, shown as the window shows
// it (offscreen). Measured, with the GUI thread's longest stall meanwhile (the
// longest gap between two 1 ms heartbeats, timer granularity included; target
// under 16 ms):
//   - opening the folder until its first manifest is shown;
//   - Next through 100 manifests, each until it is shown;
//   - saving an edited manifest.
//
//     annotator_bench                 # figures, then a summary line
//     annotator_bench --benchmark_filter=Open

#include "support/GuiStallMeter.h"

#include "annotator/AnnotatorFixtures.h"
#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace quorvel;

namespace {

constexpr int kManifests = 2000;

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
};
Worst g_worst;

// The dataset folder, made once per run.
const QString &datasetFolder()
{
    static QTemporaryDir root;
    static const QString folder = [] {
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
    }
}
BENCHMARK(BM_SaveEdited)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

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
    QApplication app(argc, argv);
    std::printf("Making %d manifests…\n", kManifests);
    datasetFolder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("%d manifests, longest GUI-thread stall as wall gap / as the thread's own CPU time (limit 16 ms):\n"
                "  open:  %.0f ms until shown, stall %.2f / %.2f ms\n"
                "  Next:  %.1f ms a step, stall %.2f / %.2f ms\n"
                "  save:  stall %.2f / %.2f ms\n"
                "  idle window (the machine's load alone): stall %.2f ms\n",
                kManifests, g_worst.openMs, g_worst.openStallMs, g_worst.openBusyMs, g_worst.stepMs,
                g_worst.stepStallMs, g_worst.stepBusyMs, g_worst.saveStallMs, g_worst.saveBusyMs, g_worst.idleStallMs);
    return 0;
}
