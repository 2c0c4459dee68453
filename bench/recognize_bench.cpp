// Whole-frame live recognition of a rendered 1280 × 720 table with the default
// 9-seat layout and no models: the blinds and every seat, through the engine.
// "Concurrent" is the engine's own schedule; "Sequential" reads the regions one
// after another, for comparison. frames_per_s is the rate one engine sustains.
//
//     build/bench/recognize_bench [--benchmark_filter=Concurrent]
#include "recognition/types/OCRROIConfig.h"
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/engine/VisionOCRService.h"
#include "support/OCRSampleImages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

using namespace quorvel;

namespace {

const QImage &frame()
{
    static const QImage image = samples::renderTable(OCRROIConfig::makeDefault());
    return image;
}

const VisionOCRService &service()
{
    static const VisionOCRService instance(OCRROIConfig::makeDefault(), OCREngineModels{},
                                           OCRThresholds::startingValues());
    return instance;
}

void run(benchmark::State &state, VisionOCRService::Schedule schedule)
{
    // Both pool workers create their text engines on first use; keep that out.
    service().recognizeTable(frame(), VisionOCRService::Schedule::concurrent);
    std::size_t read = 0;
    for (auto _ : state) {
        const RecognitionResult result = VisionOCREngine::makeResult(service().recognizeTable(frame(), schedule));
        for (const PlayerInfo &player : result.players)
            read += player.name != u"Player" || player.stack || player.bet;
    }
    benchmark::DoNotOptimize(read);
    state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    // Seats with a name, stack or bet read: a check that the frames are really read.
    state.counters["seats_read"] = double(read) / double(state.iterations());
}

void BM_RecognizeFrameConcurrent(benchmark::State &state) { run(state, VisionOCRService::Schedule::concurrent); }
void BM_RecognizeFrameSequential(benchmark::State &state) { run(state, VisionOCRService::Schedule::sequential); }

} // namespace

BENCHMARK(BM_RecognizeFrameConcurrent)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_RecognizeFrameSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
