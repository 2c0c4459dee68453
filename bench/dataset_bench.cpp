// One dataset snapshot of a 9-seat table with card crops, saved the way the
// session saves it: asked for on the GUI thread, written on the service's worker
// (region images, the full snapshot analysis with Tesseract, card crops, digests,
// classifier suggestions, manifest), the result taken back on the GUI thread.
// Measured per save: the wall time from the request to the result, and the
// GUI thread's longest stall meanwhile (the longest gap between two 1 ms
// heartbeats, timer granularity included; target under 16 ms).
//
//     dataset_bench                                   # figures, then a summary line
//     dataset_bench --benchmark_repetitions=3

#include "support/GuiStallMeter.h"

#include "services/dataset/DatasetService.h"
#include "support/OCRSampleImages.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

using namespace quorvel;

namespace {

// The five board cards renderTable draws, as a board model would box them.
class BoardDetector : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &) const override
    {
        std::vector<DetectedRect> boxes;
        for (int k = 0; k < 5; ++k)
            boxes.push_back(DetectedRect{Rect{0.02 + 0.19 * k, 0.3, 0.17, 0.65}, 0.9f,
                                         QStringLiteral("board%1").arg(k + 1)});
        return boxes;
    }
};

class Classifier : public CardClassifierProtocol {
public:
    CardClassification classify(const QImage &) const override { return {QStringLiteral("Ah"), 0.9f}; }
};

struct Worst {
    double wallMs = 0;
    double stallMs = 0;
    int crops = 0;
    int saves = 0;
};
Worst g_worst;

void BM_NineSeatSaveWithCrops(benchmark::State &state)
{
    const OCRROIConfig config = OCRROIConfig::makeDefault();
    const QImage frame = samples::renderTable(config, QSize(1920, 1080));
    const DatasetActiveModels models{nullptr, std::make_shared<BoardDetector>(), std::make_shared<Classifier>()};
    QTemporaryDir root;
    DatasetService service(root.path());

    // Warm-up: the vision pool's Tesseract engines are made once per process.
    service.save(frame, config, true, true, OCRThresholds::startingValues(), models, std::nullopt, {}).waitForFinished();

    for (auto _ : state) {
        GuiStallMeter stalls;
        stalls.start();

        QEventLoop loop;
        QObject context;
        std::optional<Expected<DatasetSaveResult>> saved;
        QElapsedTimer wall;
        wall.start();
        service.save(frame, config, true, true, OCRThresholds::startingValues(), models, std::nullopt, {})
            .then(&context, [&](const Expected<DatasetSaveResult> &result) {
                saved = result;
                loop.quit();
            });
        loop.exec();
        const double wallMs = double(wall.nsecsElapsed()) / 1e6;
        const double stallMs = stalls.stop();
        state.SetIterationTime(wallMs / 1000.0);
        if (!saved || !*saved) {
            state.SkipWithError("the save failed");
            break;
        }
        int crops = 0;
        const Expected<DatasetManifest> manifest = DatasetManifest::read((*saved)->manifestURL);
        if (manifest && manifest->table.boardCardsCrops)
            for (const auto &crop : *manifest->table.boardCardsCrops)
                crops += crop.has_value();
        if (manifest)
            for (const auto &player : manifest->players)
                if (player.hypothesis.cardsCrops)
                    for (const auto &crop : *player.hypothesis.cardsCrops)
                        crops += crop.has_value();
        state.counters["gui_stall_ms"] = stallMs;
        state.counters["crops"] = crops;
        g_worst.wallMs = std::max(g_worst.wallMs, wallMs);
        g_worst.stallMs = std::max(g_worst.stallMs, stallMs);
        g_worst.crops = crops;
        ++g_worst.saves;
    }
}
BENCHMARK(BM_NineSeatSaveWithCrops)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_worst.saves > 0)
        std::printf("9-seat snapshot with %d card crops: slowest save %.0f ms wall, longest GUI stall %.2f ms "
                    "(limit 16), over %d saves\n",
                    g_worst.crops, g_worst.wallMs, g_worst.stallMs, g_worst.saves);
    return 0;
}
