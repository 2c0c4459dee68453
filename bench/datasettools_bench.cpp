// The dataset tools over a generated dataset of 2,000 manifests with five board
// cards each (10,000 labelled cards, every one with its own picture and stored
// hash) and one seat with its tokens and two card boxes:
//
// - the Converter's card-classifier export, crops per second, with crops read
//   from the crop files the manifests name (and hashed from their bytes) or cut
//   anew from the board pictures (and hashed from their PNG); each iteration
//   exports into a fresh output folder;
// - the Annotator's image-hash index over the folder and "Copy Player Regions"
//   run on every manifest (each one read, matched and rewritten), files per
//   second;
// - SHA-256 on one core, MB per second (the ceiling of any hashing here);
// - the peak memory of the card-classifier export over one snapshot with one or
//   sixteen seat pictures of 5600 × 5600 pixels (120 KB each on disk).
//
//     datasettools_bench                 # the figures, then summary lines

#include "datasettools/DatasetFiles.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/batch/PlayerRegionsCopy.h"
#include "datasettools/converter/ClassifierExport.h"

#include "annotator/files/ManifestDocument.h"

#include "annotator/files/ManifestFolder.h"
#include "common/Json.h"
#include "support/LargePictureDataset.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace quorvel;

namespace {

// Times the dataset tools on one generated dataset and prints a summary. The dataset is built
// once, on the first call of dataset(), and is shared by the export, index and copy benchmarks;
// the peak-memory benchmark writes a folder of its own. Each benchmark leaves its rate in a
// counter, from which Reporter copies it into the globals that main prints at the end, while the
// memory benchmark sets its global directly. The order matters: the copy benchmark rewrites the
// shared manifests, so it is registered after the export and the index.
constexpr int kManifests = 2000;
constexpr int kCardsPerManifest = 5;

// The inner pairs begin with numbers, not strings, so the braces become nested arrays, [[x, y],
// [w, h]], and not a JSON object.
Json::Value rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

// A picture that differs from every other one of the dataset.
QImage cardPicture(int index, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    // Colours alone repeat every 1800 indices (0 and 1800 both give hue 0, saturation 120), so the
    // number drawn on top is what keeps the 10,000 pictures, and with them their hashes, apart.
    image.fill(QColor::fromHsv(index % 360, 120 + index % 100, 200));
    QPainter painter(&image);
    painter.drawText(image.rect(), Qt::AlignCenter, QString::number(index));
    return image;
}

// Owns the files on disk: they live in the temporary directory and go when this object is
// destroyed, so the paths in `folder` and `manifests` are valid only as long as it lives.
struct Dataset {
    QTemporaryDir dir;
    QString folder;
    QStringList manifests;

    Dataset()
    {
        folder = dir.filePath(QStringLiteral("dataset"));
        const QStringList labels{"Ah", "Kd", "Qs", "Jc", "Th", "9d", "8s", "7c", "6h", "5d", "4s", "3c", "2h", "back"};
        for (int m = 0; m < kManifests; ++m) {
            // The manifest number written as hours-minutes-seconds, two digits each, which gives
            // each manifest a stamp of its own: 1999 becomes 00-33-19. The crop folder, board
            // picture and manifest of one snapshot share it.
            const QString stamp = QStringLiteral("%1-%2-%3").arg(m / 3600, 2, 10, QLatin1Char('0'))
                                      .arg(m / 60 % 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
            // Kept relative to the dataset folder, because this path goes into the manifest as it
            // stands.
            const QString cropFolder = QStringLiteral("CardsCrops/Board/") + stamp;
            QDir().mkpath(QDir(folder).filePath(cropFolder));
            QImage board(400, 100, QImage::Format_RGB32);
            board.fill(Qt::darkGreen);
            QPainter painter(&board);
            Json::Value rects = Json::Value::array(), cardLabels = Json::Value::array(),
                        crops = Json::Value::array(), hashes = Json::Value::array();
            for (int c = 0; c < kCardsPerManifest; ++c) {
                // Runs from 0 to 9999 over the whole dataset; it selects the picture and, modulo
                // the 14 labels, the label. Manifest 1 has indices 5 to 9 and so the labels 9d to
                // 5d.
                const int index = m * kCardsPerManifest + c;
                const QImage card = cardPicture(index, QSize(40, 56));
                painter.drawImage(QPoint(10 + 78 * c, 20), card);
                // Encoded once, with the same bytes written to the crop file and hashed below, so
                // the stored hash matches the file.
                const QByteArray png = DatasetFiles::encodePNG(card);
                const QString crop = cropFolder + QStringLiteral("/b%1.png").arg(c);
                DatasetFiles::writeFile(QDir(folder).filePath(crop), png);
                // The card's place as fractions of the 400 × 100 board, which must follow the
                // drawImage position above. For c = 1 it is x = 88 / 400 = 0.22, y = 0.2, width
                // 0.1, height 0.56: the pixels 88, 20, 40 × 56.
                rects.push_back(rect((10.0 + 78 * c) / 400, 0.2, 40.0 / 400, 0.56));
                cardLabels.push_back(labels[index % labels.size()].toStdString());
                crops.push_back(crop.toStdString());
                hashes.push_back(DatasetFiles::sha256Hex(png).toStdString());
            }
            // Painting has to end before the board is saved, so that the picture is complete and
            // no painter is active on it.
            painter.end();
            board.save(ManifestFolder::boardImagePath(folder, stamp), "PNG");
            Json::Value manifest = {
                {"version", 3},
                {"timestamp", "2025-01-31T12:34:56Z"},
                {"frameSize", {{"width", 1280}, {"height", 720}}},
                {"roi",
                 {{"boardArea", rect(0.35, 0.45, 0.3, 0.18)},
                  {"playerSlots", Json::Value::array()},
                  {"heroNameROI", rect(0.35, 0.8, 0.3, 0.06)},
                  {"heroStackROI", rect(0.4, 0.86, 0.2, 0.06)},
                  {"heroBetROI", rect(0.45, 0.75, 0.1, 0.05)}}},
                {"table",
                 {{"tokens", Json::Value::array()},
                  {"boardCardsRects", rects},
                  {"boardCardsLabels", cardLabels},
                  {"boardCardsCrops", crops},
                  {"boardCardsHashes", hashes}}},
                {"players",
                 {{{"index", 1},
                   {"area", rect(0.1, 0.1, 0.3, 0.07)},
                   {"tokens",
                    {{{"text", "Seat1"}, {"box", rect(0.02, 0.05, 0.3, 0.4)}, {"confidence", 0.9}},
                     {{"text", "1,060.90"}, {"box", rect(0.02, 0.55, 0.25, 0.4)}, {"confidence", 0.8}},
                     {{"text", "200"}, {"box", rect(0.4, 0.55, 0.1, 0.4)}, {"confidence", 0.5}}}},
                   {"hypothesis",
                    {{"name", "Seat1"},
                     {"nameTokenIndex", 0},
                     {"cardsRects", {rect(0.6, 0.1, 0.15, 0.8), rect(0.78, 0.1, 0.15, 0.8)}}}}}}},
            };
            Json::writeFile(QDir(folder).filePath(QStringLiteral("manifest_") + stamp + QStringLiteral(".json")), manifest);
        }
        manifests = ManifestFolder::listManifests(folder);
    }
};

Dataset &dataset()
{
    // Built on the first call and then reused. main makes that call before any benchmark runs,
    // which keeps the generation out of the figures.
    static Dataset instance;
    return instance;
}

// Index 1 holds the rate with saved crops, index 0 the rate with crops cut from the board
// pictures.
double g_cropsPerSecond[2] = {0, 0};

void BM_ClassifierExport(benchmark::State &state)
{
    const bool savedCrops = state.range(0) == 1;
    Dataset &data = dataset();
    int run = 0;
    for (auto _ : state) {
        ClassifierExport::Options options;
        options.datasetFolder = data.folder;
        options.manifests = data.manifests;
        options.useSavedCrops = savedCrops;
        // Gives Out1_0, Out1_1 and so on for saved crops, Out0_0 onwards for cut ones.
        options.outputFolderName = QStringLiteral("Out%1_%2").arg(savedCrops).arg(run++);
        ToolProgress progress;
        QElapsedTimer wall;
        wall.start();
        const QString status = ClassifierExport::run(options, progress);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // 2000 manifests × (5 board cards + 2 seat card boxes) = 14,000 candidates. Any other
        // total means the export saw a different dataset, and its time would not be comparable.
        // Changing the generated manifests means changing this number.
        if (!status.startsWith(QStringLiteral("Done: total candidates=14000, written Train="))) {
            state.SkipWithError(qPrintable(status));
            break;
        }
        // Runs after the time is taken, so the clean-up is not measured. It also frees the name
        // for a repetition, where `run` starts from 0 again.
        QDir(QDir(data.folder).filePath(options.outputFolderName)).removeRecursively();
    }
    state.SetItemsProcessed(state.iterations() * kManifests * kCardsPerManifest);
    // The library multiplies the value by the iterations and divides by the total manual time:
    // three exports of 2 s each give 30,000 / 6 = 5,000 crops per second. Only the board cards are
    // counted, not the seat boxes.
    state.counters["crops_per_second"] =
        benchmark::Counter(double(kManifests * kCardsPerManifest), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ClassifierExport)->ArgName("saved_crops")->Arg(1)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Peak resident memory of a child process that runs the export over one
// snapshot whose `pictures` seats each have a 5600 × 5600 picture (120 KB on
// disk, 120 MiB decoded) with two card boxes: the export must not hold every
// decoded picture of a manifest at once. Each run gets a child of its own, so
// earlier runs cannot raise the figure.
double g_peakMiB[2] = {0, 0};

void BM_ClassifierExportPeakMemory(benchmark::State &state)
{
    const int pictures = int(state.range(0));
    QTemporaryDir dir;
    test::writeLargePictureDataset(dir.path(), pictures, 5600);
    ClassifierExport::Options options;
    options.datasetFolder = dir.path();
    options.manifests = ManifestFolder::listManifests(dir.path());
    options.deduplicateByHash = false;
    double peak = 0;
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const pid_t child = ::fork();
        // The child leaves through _exit, so no static destructors run in it; otherwise its copy
        // of the shared dataset would delete the directory the parent still uses. The exit code
        // carries the outcome: 0 for done, 2 for any other status.
        if (child == 0) {
            ToolProgress progress;
            ::_exit(ClassifierExport::run(options, progress).startsWith(QStringLiteral("Done: ")) ? 0 : 2);
        }
        int status = 0;
        rusage usage {};
        // Tested in order: a failed fork is never waited for, and the exit code is read only after
        // a normal exit. wait4 reports the usage of this one child, where RUSAGE_CHILDREN would
        // give the maximum over all children so far.
        if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the export failed");
            break;
        }
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // Linux gives ru_maxrss in KiB, so 307,200 becomes 300 MiB.
        peak = std::max(peak, double(usage.ru_maxrss) / 1024.0);
        QDir(dir.filePath(options.outputFolderName)).removeRecursively();
    }
    state.counters["peak_rss_MiB"] = peak;
    g_peakMiB[pictures > 1 ? 1 : 0] = peak;
}
BENCHMARK(BM_ClassifierExportPeakMemory)->ArgName("pictures")->Arg(1)->Arg(16)->UseManualTime()
    ->Unit(benchmark::kMillisecond)->Iterations(1);

// These stay 0 when a filter leaves their benchmark out, and the summary then prints 0.
double g_indexFilesPerSecond = 0;
double g_copyFilesPerSecond = 0;
double g_sha256MBPerSecond = 0;

void BM_HashIndexBuild(benchmark::State &state)
{
    Dataset &data = dataset();
    for (auto _ : state) {
        QElapsedTimer wall;
        wall.start();
        const HashIndex index = HashIndexBuilder::build(data.folder, data.manifests);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        // All card pictures differ, so a full index holds 2000 × 5 = 10,000 board hashes.
        if (index.board.size() != kManifests * kCardsPerManifest) {
            state.SkipWithError("the index missed hashes");
            break;
        }
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(kManifests), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_HashIndexBuild)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CopyPlayerRegionsToAll(benchmark::State &state)
{
    Dataset &data = dataset();
    // Read once, before the timing. The first manifest supplies the seat and is also among the
    // targets, hence 2000 of 2000 updated below, in later iterations too, when the files already
    // hold the copied regions.
    const DatasetManifest source = ManifestDocument::read(data.manifests.first())->manifest;
    for (auto _ : state) {
        ToolProgress progress;
        QElapsedTimer wall;
        wall.start();
        const QString status = PlayerRegionsCopy::run(data.manifests, source.players.front(), {}, false, progress);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        if (!status.startsWith(QStringLiteral("Done: updated=2000/2000;"))) {
            state.SkipWithError(qPrintable(status));
            break;
        }
    }
    state.counters["files_per_second"] =
        benchmark::Counter(double(kManifests), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CopyPlayerRegionsToAll)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Sha256(benchmark::State &state)
{
    const QByteArray bytes(64 * 1024 * 1024, 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(DatasetFiles::sha256Hex(bytes));
    state.SetBytesProcessed(state.iterations() * bytes.size());
    // Counts in millions of bytes: the 64 MiB buffer is 67.1 MB, so a pass of 0.25 s gives about
    // 268 MB/s. With no manual time set, the library divides by CPU time.
    state.counters["MB_per_second"] =
        benchmark::Counter(double(bytes.size()) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Sha256)->Unit(benchmark::kMillisecond)->Iterations(5);

// Stands in for the default console reporter. The counters arrive here already divided by time, so
// they can be stored as final rates.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            const std::string name = run.benchmark_name();
            if (const auto it = run.counters.find("crops_per_second"); it != run.counters.end())
                g_cropsPerSecond[name.find("saved_crops:1") != std::string::npos ? 1 : 0] = it->second;
            // The index and copy benchmarks share this counter name, so the benchmark's name
            // decides which global is set. Renaming a benchmark, argument or counter must be
            // matched here, or the summary shows the wrong figure or 0.
            if (const auto it = run.counters.find("files_per_second"); it != run.counters.end())
                (name.find("HashIndex") != std::string::npos ? g_indexFilesPerSecond : g_copyFilesPerSecond) = it->second;
            if (const auto it = run.counters.find("MB_per_second"); it != run.counters.end())
                g_sha256MBPerSecond = it->second;
        }
        // Prints the usual table; without this call only the summary lines would appear.
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Must come before the application object, which picks its platform plugin when constructed. A
    // value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::fprintf(stderr, "making %d manifests with %d crops…\n", kManifests, kManifests * kCardsPerManifest);
    // Needs the QGuiApplication above, since the card pictures draw text.
    dataset();
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::printf("classifier export of %d crops: %.0f crops/s from saved crop files, %.0f crops/s cut from board "
                "pictures\n",
                kManifests * kCardsPerManifest, g_cropsPerSecond[1], g_cropsPerSecond[0]);
    std::printf("image-hash index: %.0f manifests/s; copy player regions to all: %.0f manifests/s rewritten; "
                "SHA-256: %.0f MB/s on one core (target 200)\n",
                g_indexFilesPerSecond, g_copyFilesPerSecond, g_sha256MBPerSecond);
    std::printf("classifier export peak memory: %.0f MiB with one 5600 x 5600 picture, %.0f MiB with sixteen "
                "(target under 300)\n",
                g_peakMiB[0], g_peakMiB[1]);
    return 0;
}
