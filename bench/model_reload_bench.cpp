// What the coordinator's model and region operations cost: reloadModels with the
// four slots filled by small test models, from the request until the models are
// published (the loads, file hashes and label checks run on the model worker;
// session_appear_bench measures what the GUI thread feels of it with models of
// realistic size), and the overlay's per-build and per-key costs on the GUI
// thread.
//
//     model_reload_bench

#include "session/PokerLogViewModel.h"
#include "support/SlotModels.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

PokerLogViewModel::Dependencies isolated(const QTemporaryDir &folder)
{
    PokerLogViewModel::Dependencies deps;
    deps.modelsRoot = folder.filePath(QStringLiteral("models"));
    deps.datasetRoot = folder.filePath(QStringLiteral("dataset"));
    return deps;
}

void BM_ReloadFourModels(benchmark::State &state)
{
    SlotModels models;
    PokerLogViewModel vm(isolated(models.folder));
    for (auto _ : state) {
        const QFuture<void> reload = vm.reloadModels(models.player, models.board, models.classifier, models.strategy);
        while (!reload.isFinished())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    if (vm.playerModelValidity() != ModelValidity::valid || !vm.customStrategyEngine())
        state.SkipWithError("the models did not load");
}
BENCHMARK(BM_ReloadFourModels)->Unit(benchmark::kMillisecond);

void BM_OverlayItemsDefaultLayout(benchmark::State &state)
{
    QTemporaryDir folder;
    PokerLogViewModel vm(isolated(folder));
    const std::optional<QString> selected = QStringLiteral("p3_area");
    for (auto _ : state)
        benchmark::DoNotOptimize(vm.roiOverlayItems(selected));
}
BENCHMARK(BM_OverlayItemsDefaultLayout)->Unit(benchmark::kMicrosecond);

void BM_NudgeSeat(benchmark::State &state)
{
    QTemporaryDir folder;
    PokerLogViewModel vm(isolated(folder));
    double step = 0.01;
    for (auto _ : state) {
        vm.nudgeROI(QStringLiteral("p3_area"), false, step, 0);
        step = -step;
    }
}
BENCHMARK(BM_NudgeSeat)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
