// Trained-model timings on the test fixture models:
//   strategy recommend() per call (target ≤ 200 µs), classifier per card crop,
//   detector per region, and installing each model into its slot, the checker
//   process included (target < 1 s). Run: build/bench/models_bench
#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "services/models/ModelsManager.h"
#include "support/TestModels.h"

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvel;

namespace {

// Writes three small models into a temporary folder, times one call of each on a fixed input, then
// times ModelsManager installing those same files. Order matters in main: the models are written
// and loaded, the benchmarks are registered, and only then does the library run them. The
// registered lambdas hold references to locals of main, so the inputs, the loaded models and the
// folder must all live until RunSpecifiedBenchmarks returns.
RecognitionResult flopTable()
{
    RecognitionResult result;
    // Six alike seats with a stack and no bet. Only seat 0 gets cards below, and it is the seat
    // recommend() is asked about.
    for (int seat = 0; seat < 6; ++seat)
        result.players.push_back(PlayerInfo{QStringLiteral("Player"), QStringLiteral("1,250"), std::nullopt, {}});
    result.players[0].cards = {Card{QStringLiteral("Ah")}, Card{QStringLiteral("Kd")}};
    result.table.communityCards = {Card{QStringLiteral("Qs")}, Card{QStringLiteral("Jc")}, Card{QStringLiteral("2h")}};
    result.table.pot = QStringLiteral("45");
    result.table.blinds = QStringLiteral("5/10");
    return result;
}

QImage filled(QSize size)
{
    // A new QImage holds uninitialised pixels, so the fill is what gives every run the same
    // picture.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(20, 90, 40));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    // The checker is found beside the running program, or where the build put it.
    QCoreApplication app(argc, argv);
    // The folder is deleted with this object when main returns, and with it the models and
    // everything installed below.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;

    auto strategy = XGBoostStrategyEngine::create(
        TestModels::makeStrategy(dir.path(), QStringLiteral("strategy.json")), std::nullopt);

    TestModels::ClassifierSpec classifierSpec =
        TestModels::fixedClassifier({0.1f, 0.8f, 0.1f}, {QStringLiteral("Ah"), QStringLiteral("Kd"), QStringLiteral("back")});
    // The timed crop is 60 × 84, not the model's 64 × 64, so the figure includes fitting the crop
    // to the input.
    classifierSpec.inputSize = QSize(64, 64);
    auto classifier = OnnxCardClassifier::create(
        TestModels::makeClassifier(dir.path(), QStringLiteral("classifier.onnx"), classifierSpec), 0.7f, 0.5f);

    TestModels::DetectorSpec detectorSpec;
    detectorSpec.inputSize = QSize(320, 320);
    // The first value runs 0.1, 0.3, 0.5, 0.7, 0.9. The step of 0.2 is wider than a box (0.15), so
    // neighbours stay 0.05 apart and do not overlap.
    for (int i = 0; i < 5; ++i) {
        detectorSpec.boxes.push_back({0.1f + 0.2f * float(i), 0.5f, 0.15f, 0.8f});
        detectorSpec.scores.push_back({0.9f, 0.05f});
    }
    auto detector = OnnxCardDetector::create(
        TestModels::makeDetector(dir.path(), QStringLiteral("detector.onnx"), detectorSpec), 0.4f);

    // The lambdas below dereference all three without a check, so nothing may be registered unless
    // each one loaded.
    if (!strategy || !classifier || !detector) {
        std::fprintf(stderr, "cannot build the fixture models\n");
        return 1;
    }

    const RecognitionResult table = flopTable();
    // DoNotOptimize keeps the otherwise unused result, and so the call that makes it, from being
    // dropped by the compiler.
    benchmark::RegisterBenchmark("strategy_recommend", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize((*strategy)->recommend(table, 0));
    })->Unit(benchmark::kMicrosecond);

    const QImage crop = filled(QSize(60, 84));
    benchmark::RegisterBenchmark("classifier_per_crop_64x64_input", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize((*classifier)->classify(crop));
    })->Unit(benchmark::kMicrosecond);

    const QImage region = filled(QSize(420, 140));
    benchmark::RegisterBenchmark("detector_per_region_320x320_input", [&](benchmark::State &state) {
        for (auto _ : state)
            benchmark::DoNotOptimize((*detector)->detect(region));
    })->Unit(benchmark::kMicrosecond);

    // Installing a good model: copy, checker process (start, load, one run),
    // swap into the slot. Every round replaces the model installed before.
    const ModelsManager manager(dir.filePath(QStringLiteral("Quorvel_Models")));
    // Each entry gives a benchmark name, the file to install and the slot it goes to.
    const std::vector<std::pair<const char *, std::pair<QString, ModelsManager::ModelSlot>>> installs{
        {"install_with_checker_classifier",
         {dir.filePath(QStringLiteral("classifier.onnx")), ModelsManager::ModelSlot::classifier}},
        {"install_with_checker_detector_320x320",
         {dir.filePath(QStringLiteral("detector.onnx")), ModelsManager::ModelSlot::playerDetector}},
        {"install_with_checker_strategy",
         {dir.filePath(QStringLiteral("strategy.json")), ModelsManager::ModelSlot::strategy}},
    };
    for (const auto &[name, install] : installs) {
        // The lambda runs after this loop has ended, so it keeps its own copy of path and slot;
        // manager outlives the run and is taken by reference. The count is fixed at 10 installs
        // instead of being chosen by the library.
        benchmark::RegisterBenchmark(name, [&manager, install = install](benchmark::State &state) {
            for (auto _ : state) {
                const Expected<QString> installed = manager.installModel(install.first, install.second);
                if (!installed)
                    state.SkipWithError(qPrintable(installed.error()));
            }
        })->Unit(benchmark::kMillisecond)->Iterations(10);
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
