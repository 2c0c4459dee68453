// Reads every region of a rendered 1280 × 720 table with the default 9-seat
// layout: one region after another (one engine busy at a time), and all regions
// at once through the 2-worker vision pool.
#include "recognition/types/OCRROIConfig.h"
#include "recognition/engine/VisionOCRService.h"
#include "support/OCRSampleImages.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <ctime>
#include <future>
#include <vector>

using namespace quorvel;

namespace {

struct Region {
    QImage image;
    bool tokens; // seats and the board are read as tokens, the blinds as one string
};

const std::vector<Region> &frameRegions()
{
    static const std::vector<Region> regions = [] {
        const OCRROIConfig config = OCRROIConfig::makeDefault();
        const QImage frame = samples::renderTable(config);
        std::vector<Region> all;
        all.push_back({*VisionOCRService::cropNormalized(frame, *config.blindsROI), false});
        all.push_back({*VisionOCRService::cropNormalized(frame, config.boardArea), true});
        for (const PlayerSlotROI &slot : config.playerSlots)
            all.push_back({*VisionOCRService::cropNormalized(frame, slot.area), true});
        return all;
    }();
    return regions;
}

std::size_t readRegion(const Region &region)
{
    if (region.tokens)
        return VisionOCRService::recognizeTokens(region.image).size();
    return VisionOCRService::recognizeString(region.image, false) ? 1 : 0;
}

double processCpuMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

void warmUp()
{
    // Both workers create their engines on first use; keep that out of the figures.
    std::vector<std::future<std::size_t>> pending;
    for (int i = 0; i < 4; ++i)
        pending.push_back(std::async(std::launch::async, [] { return readRegion(frameRegions()[1]); }));
    for (auto &p : pending)
        p.get();
}

void BM_FrameSequential(benchmark::State &state)
{
    warmUp();
    std::size_t read = 0;
    const double cpuStart = processCpuMilliseconds();
    for (auto _ : state) {
        for (const Region &region : frameRegions())
            read += readRegion(region);
    }
    benchmark::DoNotOptimize(read);
    state.counters["regions"] = double(frameRegions().size());
    // CPU time of the whole process per frame: the work itself, whatever the load.
    state.counters["cpu_ms_per_frame"] = (processCpuMilliseconds() - cpuStart) / double(state.iterations());
}

void BM_FramePool(benchmark::State &state)
{
    warmUp();
    std::size_t read = 0;
    const double cpuStart = processCpuMilliseconds();
    for (auto _ : state) {
        std::vector<std::future<std::size_t>> pending;
        pending.reserve(frameRegions().size());
        for (const Region &region : frameRegions())
            pending.push_back(std::async(std::launch::async, [&region] { return readRegion(region); }));
        for (auto &p : pending)
            read += p.get();
    }
    benchmark::DoNotOptimize(read);
    state.counters["regions"] = double(frameRegions().size());
    state.counters["cpu_ms_per_frame"] = (processCpuMilliseconds() - cpuStart) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_FrameSequential)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(BM_FramePool)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(7)->ReportAggregatesOnly(true);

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
