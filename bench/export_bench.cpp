// Live export payload building and preset listing: both run on the main thread,
// so each must stay far below a frame (16 ms).
#include "services/export/LiveExportService.h"
#include "services/presets/ROIPresetsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

// Times two jobs separately: turning a recognition result into encoded export bytes, and loading a
// folder of saved presets. The result is a fixed nine-seat table with some gaps, a face-down card
// per seat and two empty board cards, so the encoder meets those cases too. Both benchmarks
// prepare their input before the loop, which leaves only the job itself in the time.
RecognitionResult nineSeatState()
{
    RecognitionResult state;
    for (int p = 0; p < 9; ++p)
        state.players.push_back(PlayerInfo{QStringLiteral("Player %1").arg(p), QStringLiteral("1,250.50"),
                                           QStringLiteral("25"), {Card{QStringLiteral("Ah")}, Card{QStringLiteral("back")}}});
    state.table.communityCards = {Card{QStringLiteral("Ks")}, Card{QStringLiteral("Qd")}, Card{QStringLiteral("2c")},
                                  Card{QString()}, Card{QString()}};
    state.table.pot = QStringLiteral("1,200");
    state.table.blinds = QStringLiteral("10/20");
    return state;
}

void BM_PayloadBuildAndEncode(benchmark::State &state)
{
    const RecognitionResult result = nineSeatState();
    for (auto _ : state) {
        Expected<QByteArray> bytes = LiveExportService::makePayload(result).encode();
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_PayloadBuildAndEncode);

void BM_PresetsLoadAll(benchmark::State &state)
{
    QTemporaryDir dir;
    ROIPresetsStore store(dir.filePath(QStringLiteral("Quorvel_ROIPresets")));
    // Fills the temporary folder with 10 or 100 presets under distinct names.
    for (int i = 0; i < state.range(0); ++i)
        store.save(QStringLiteral("Preset %1").arg(i), OCRROIConfig::makeDefault());
    for (auto _ : state) {
        std::vector<ROIProfile> presets = store.loadAll();
        benchmark::DoNotOptimize(presets);
    }
    // Reports presets per second, so the runs with 10 and 100 presets can be compared by cost per
    // preset.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PresetsLoadAll)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
