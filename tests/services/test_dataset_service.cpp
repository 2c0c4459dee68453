/*
 * Saves synthetic table frames through DatasetService and checks what lands on disk against the
 * manifest read back. The frame, the regions and the fake detector share one set of card boxes, so
 * each crop's size and colour reveal where it was cut. A fixed clock makes stamps predictable and
 * lets saves collide, while blocking files and a file size limit provoke failures. Saves return
 * futures that the tests wait on; the fakes record the images and threads they were given, for
 * inspection afterwards.
 */
#include "guide/GuidePages.h"
#include "services/dataset/DatasetService.h"

#include "support/FileSizeLimit.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QPainter>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <mutex>
#include <set>

using namespace quorvel;

namespace {

// Runs with TZ=<+14>-14 (see dataset.cmake): local time is 14 h ahead of UTC, so
// for most of the day the local date and the UTC date differ.
constexpr int kLocalOffsetSeconds = 14 * 3600;

// Binary fractions throughout, so every pixel edge below is exact.
const QSize kFrameSize(1024, 512);
// The board is 512 × 128 pixels at (256, 256).
const Rect kBoardArea{0.25, 0.5, 0.5, 0.25};
// In the 1024 × 512 frame this is 256 × 32 pixels at (16, 8).
const Rect kBlindsArea{0.015625, 0.015625, 0.25, 0.0625};
// 192 × 96 pixels at (32, 384); the second seat has the same size at (768, 384), so neither
// touches the board.
const Rect kSeat1Area{0.03125, 0.75, 0.1875, 0.1875};
const Rect kSeat2Area{0.75, 0.75, 0.1875, 0.1875};

// Card boxes normalised to the board image, in left-edge order. The second lies
// below the board image, so it yields no crop and leaves a gap in the numbering.
// The first box spans 32.5…96.5 px across and must be cut outward to 32…97.
const std::vector<Rect> kBoardCards{{0.0634765625, 0.25, 0.125, 0.5}, {0.3125, 1.5, 0.125, 0.5},
                                    {0.5, 0.25, 0.125, 0.5}, {0.75, 0.125, 0.1875, 0.75}};
// Matched to kBoardCards by index, so both lists must keep the same order and length.
const QList<QColor> kCardColours{Qt::red, Qt::magenta, Qt::blue, Qt::yellow};

// The baseline layout: a board, blinds and two seats. Tests that need something else change their
// own copy, dropping the blinds or adding a seat.
OCRROIConfig twoSeatConfig()
{
    OCRROIConfig config;
    config.boardArea = kBoardArea;
    config.blindsROI = kBlindsArea;
    config.playerSlots = {PlayerSlotROI{kSeat1Area}, PlayerSlotROI{kSeat2Area}};
    return config;
}

// The near edges are rounded down, the far edges up, and the size is their difference. For the
// first card across the 512-pixel board, 32.5 becomes 32 and 96.5 becomes 97, so the width is 65.
// Rounding the width by itself would give 64 and lose the last half pixel.
QRect pixels(const Rect &r, QSize size)
{
    return QRect(int(std::floor(r.x * size.width())), int(std::floor(r.y * size.height())),
                 int(std::ceil((r.x + r.width) * size.width()) - std::floor(r.x * size.width())),
                 int(std::ceil((r.y + r.height) * size.height()) - std::floor(r.y * size.height())));
}

// A felt frame whose board cards are flat colours at the places kBoardCards names
// inside the board image, so a crop shows where it was cut from.
QImage makeFrame()
{
    QImage frame(kFrameSize, QImage::Format_RGB32);
    frame.fill(QColor(22, 74, 44));
    QPainter painter(&frame);
    const QRect board = pixels(kBoardArea, kFrameSize);
    // The boxes are relative to the board, so they are scaled by its size and then moved by its
    // corner: the first card starts at 32 + 256 = 288 across. The second is painted too, at (416,
    // 448) below the board, where the frame has pixels but the board image has none.
    for (std::size_t k = 0; k < kBoardCards.size(); ++k)
        painter.fillRect(pixels(kBoardCards[k], board.size()).translated(board.topLeft()), kCardColours[int(k)]);
    painter.fillRect(pixels(kSeat1Area, kFrameSize), QColor(28, 30, 36));
    painter.fillRect(pixels(kSeat2Area, kFrameSize), QColor(40, 30, 36));
    return frame;
}

// Reports the same four boxes whatever image it is given, and records what it was called with. The
// recording members are mutable because detect() is const in the interface.
class FakeBoardDetector : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &image) const override
    {
        ++calls;
        threads.insert(QThread::currentThread());
        std::vector<DetectedRect> found;
        // The labels mix upper case, lower case and an underscore, and run in the same order as
        // the boxes; the tests expect all four entries back.
        const QStringList labels{"board1", "Board2", "BOARD_3", "board4"};
        for (std::size_t k = 0; k < kBoardCards.size(); ++k)
            found.push_back(DetectedRect{kBoardCards[k], 0.9f, labels[int(k)]});
        lastImageSize = image.size();
        return found;
    }
    // Atomic because savesRunOffTheGuiThreadOneAtATime reads the count while a save is still in
    // progress on another thread.
    mutable std::atomic<int> calls{0};
    mutable std::set<QThread *> threads;
    mutable QSize lastImageSize;
};

// Names every crop "Qs"; can hold a save inside its first call until released.
class FakeClassifier : public CardClassifierProtocol {
public:
    CardClassification classify(const QImage &image) const override
    {
        {
            // The inner block drops the lock before the call may be parked below, so the mutex is
            // not held while it waits for the test.
            std::lock_guard lock(mutex);
            sizes.push_back(image.size());
            threads.insert(QThread::currentThread());
        }
        // exchange() reads and clears the flag in one step, so a single call is held and later
        // ones pass straight through.
        if (holdFirstCall.exchange(false)) {
            // Signals the test first and waits second; the other order would leave both sides
            // waiting for each other.
            entered.release();
            release.acquire();
        }
        return {QStringLiteral("Qs"), 0.1f};
    }
    // Guards sizes and threads, which a saving thread fills; the tests take it before they read
    // them.
    mutable std::mutex mutex;
    mutable std::vector<QSize> sizes;
    mutable std::set<QThread *> threads;
    // Has to be set before the save is started, or the first classification may already have
    // passed.
    mutable std::atomic<bool> holdFirstCall{false};
    mutable QSemaphore entered;
    mutable QSemaphore release;
};

// The slots are filled unevenly, from every field present to only the first, so the manifest is
// written with both set and unset optional values.
DatasetManifest::Meta sampleMeta()
{
    DatasetManifest::Meta meta;
    meta.board = DatasetManifest::Meta::Slot{QStringLiteral("ML"), QStringLiteral("board.onnx"), QStringLiteral("2"), std::nullopt};
    meta.player = DatasetManifest::Meta::Slot{QStringLiteral("Heuristic"), std::nullopt, std::nullopt, std::nullopt};
    meta.classifier = DatasetManifest::Meta::Slot{QStringLiteral("ML"), std::nullopt, std::nullopt, std::nullopt};
    return meta;
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder)
{
    QStringList files;
    // Hidden and system entries are included so that leftover temporary files show up. Folders are
    // not listed, so an empty folder goes unnoticed here and needs a check of its own.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    // Directory iteration has no fixed order; sorting makes lists comparable with QCOMPARE.
    files.sort();
    return files;
}

// Computes the hash apart from the service, so the manifest is not checked against the code that
// filled it. A file that cannot be opened gives an empty string, which no recorded digest equals.
QString fileDigest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// 2025-01-31T10:30:00Z is 00:30 on 1 February at UTC+14.
QDateTime fixedMoment() { return QDateTime(QDate(2025, 1, 31), QTime(10, 30, 0), Qt::UTC); }

// Blocks the calling thread without running an event loop, so a save has to be able to finish
// without events being handled on the test's thread.
Expected<DatasetSaveResult> waitFor(QFuture<Expected<DatasetSaveResult>> future)
{
    future.waitForFinished();
    return future.result();
}

} // namespace

class TestDatasetService : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void savesRegionsCropsAndManifest();
    void withoutCardCropsNoCropsFolder();
    void failedCropWritesAreReportedAndRecordedAbsent();
    void seatWithoutImageGetsNullLists();
    void savesInOneSecondKeepEverySnapshot();
    void dayFolderIsUtcDateAndStampIsLocalTime();
    void defaultFolderIsUnderTheDataLocation();
    void unusableFolderFailsClearly_data();
    void unusableFolderFailsClearly();
    void fullDiskFailsTheSave();
    void manifestThatCannotBeWrittenTakesTheImagesAlong();
    void savesRunOffTheGuiThreadOneAtATime();
    void relativePath_data();
    void relativePath();
    void sha256Hex();

private:
    // Each call returns the same instant, so every save by a service given this clock asks for the
    // same day folder and the same stamp.
    DatasetService::Clock fixedClock() const
    {
        return [] { return fixedMoment(); };
    }
};

// Qt Test runs this before the other test functions and skips them if it fails, so a run without
// the time zone setting stops here.
void TestDatasetService::initTestCase()
{
    // The midnight checks mean nothing unless the zone is really far from UTC.
    QCOMPARE(QDateTime(QDate(2025, 1, 31), QTime(10, 30), Qt::UTC).toLocalTime().offsetFromUtc(), kLocalOffsetSeconds);
}

// Follows one complete save from the result through the manifest to the files, and ends with an
// exact list of everything below the root. The expected list grows along the way, since the number
// of seat cards comes from the analysis.
void TestDatasetService::savesRegionsCropsAndManifest()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    auto detector = std::make_shared<FakeBoardDetector>();
    auto classifier = std::make_shared<FakeClassifier>();
    DatasetService service(root.path(), fixedClock());

    const Expected<DatasetSaveResult> saved =
        waitFor(service.save(makeFrame(), twoSeatConfig(), true, true, OCRThresholds::startingValues(),
                             DatasetActiveModels{nullptr, detector, classifier}, QStringLiteral("Six max"), sampleMeta()));
    QVERIFY2(saved, qPrintable(saved.error()));
    // The folder and the stamp disagree about the date on purpose: 10:30 UTC on 31 January is
    // already 00:30 on 1 February locally, while the folder keeps the UTC day.
    QCOMPARE(saved->stamp, QStringLiteral("00-30-00"));
    const QString day = root.filePath(QStringLiteral("2025-01-31"));
    QCOMPARE(saved->dayFolderURL, day);
    QCOMPARE(saved->manifestURL, day + QStringLiteral("/manifest_00-30-00.json"));
    QVERIFY(saved->writeFailures.isEmpty());

    const Expected<DatasetManifest> manifest = DatasetManifest::read(saved->manifestURL);
    QVERIFY2(manifest, qPrintable(manifest.error()));
    QCOMPARE(manifest->presetName, std::optional<QString>(QStringLiteral("Six max")));
    QVERIFY(manifest->meta && manifest->meta->board && manifest->meta->board->modelName == QStringLiteral("board.onnx"));
    QCOMPARE(manifest->roi, twoSeatConfig());
    QCOMPARE(manifest->players.size(), std::size_t(2));

    // Board: files b1, b3 and b4; the box below the board image leaves entry 2 null.
    const DatasetManifest::Table &table = manifest->table;
    // The board lists are parallel: entry k of rectangles, crops, hashes, labels and suggestions
    // belongs to the same box. That is why a box without a crop keeps its place as a null and the
    // file numbers jump from b1 to b3.
    QVERIFY(table.boardCardsRects && table.boardCardsRects->size() == kBoardCards.size());
    const OptionalStrings expectedCrops{QStringLiteral("CardsCrops/Board/00-30-00/board_b1.png"), std::nullopt,
                                        QStringLiteral("CardsCrops/Board/00-30-00/board_b3.png"),
                                        QStringLiteral("CardsCrops/Board/00-30-00/board_b4.png")};
    QVERIFY(table.boardCardsCrops);
    QCOMPARE(*table.boardCardsCrops, expectedCrops);
    // Four nulls: a save fills in suggestions from the classifier but leaves the labels themselves
    // open.
    QCOMPARE(*table.boardCardsLabels, OptionalStrings(4));
    QCOMPARE(*table.boardCardsSuggested,
             (OptionalStrings{QStringLiteral("Qs"), std::nullopt, QStringLiteral("Qs"), QStringLiteral("Qs")}));
    const QSize boardSize = pixels(kBoardArea, kFrameSize).size();
    for (std::size_t k = 0; k < expectedCrops.size(); ++k) {
        if (!expectedCrops[k]) {
            // Without a file there is nothing to hash, so the hash has to be null too.
            QVERIFY(!(*table.boardCardsHashes)[k]);
            continue;
        }
        const QString path = QDir(day).filePath(*expectedCrops[k]);
        QCOMPARE((*table.boardCardsHashes)[k], std::optional<QString>(fileDigest(path)));
        // Cut from the board image, not from the frame: the card's own colour,
        // and the box's size in board pixels (outward to whole pixels).
        const QImage crop(path);
        // For the first card this is 65 × 64 pixels, and for the fourth 96 × 96.
        QCOMPARE(crop.size(), pixels(kBoardCards[k], boardSize).size());
        // The middle is sampled because a crop widened to whole pixels may hold background at its
        // rim.
        QCOMPARE(crop.pixelColor(crop.width() / 2, crop.height() / 2), kCardColours[int(k)]);
    }

    // Seats: every card box of each seat has its crop from that seat's image.
    QStringList expectedFiles{QStringLiteral("2025-01-31/board_00-30-00.png"), QStringLiteral("2025-01-31/blinds_00-30-00.png"),
                              QStringLiteral("2025-01-31/player1_00-30-00.png"), QStringLiteral("2025-01-31/player2_00-30-00.png"),
                              QStringLiteral("2025-01-31/manifest_00-30-00.json"),
                              QStringLiteral("2025-01-31/CardsCrops/Board/00-30-00/board_b1.png"),
                              QStringLiteral("2025-01-31/CardsCrops/Board/00-30-00/board_b3.png"),
                              QStringLiteral("2025-01-31/CardsCrops/Board/00-30-00/board_b4.png")};
    int seatCrops = 0;
    for (const DatasetManifest::Player &player : manifest->players) {
        const PlayerHypothesis &h = player.hypothesis;
        const std::size_t n = h.cardsRects.size();
        // Without this check an analysis that found no cards would let the loop below pass without
        // testing anything.
        QVERIFY2(n > 0, "the analysis gives every seat its card boxes");
        // All four lists are dereferenced below, so their presence is checked first.
        QVERIFY(h.cardsCrops && h.cardsHashes && h.cardsLabels && h.cardsSuggested);
        QCOMPARE(h.cardsLabels->size(), n);
        QCOMPARE(*h.cardsLabels, OptionalStrings(n));
        for (std::size_t k = 0; k < n; ++k) {
            // Card numbers in file names start at 1 while the lists start at 0, hence k + 1.
            const QString name = QStringLiteral("CardsCrops/Players/00-30-00/player%1_c%2.png").arg(player.index).arg(k + 1);
            QCOMPARE((*h.cardsCrops)[k], std::optional<QString>(name));
            QCOMPARE((*h.cardsHashes)[k], std::optional<QString>(fileDigest(QDir(day).filePath(name))));
            QCOMPARE((*h.cardsSuggested)[k], std::optional<QString>(QStringLiteral("Qs")));
            expectedFiles << QStringLiteral("2025-01-31/") + name;
            ++seatCrops;
        }
    }
    expectedFiles.sort();
    // Comparing the whole tree, not just looking for expected names, also catches stray or
    // temporary files.
    QCOMPARE(filesBelow(root.path()), expectedFiles);
    {
        std::lock_guard lock(classifier->mutex);
        // One classification for each crop: three from the board, as the box below it has no
        // image, and one for each seat card.
        QCOMPARE(int(classifier->sizes.size()), 3 + seatCrops);
    }

    // Region images are the integral regions of the frame.
    QCOMPARE(QImage(day + QStringLiteral("/board_00-30-00.png")).size(), boardSize);
    QCOMPARE(QImage(day + QStringLiteral("/player2_00-30-00.png")).size(), pixels(kSeat2Area, kFrameSize).size());
    // The detector is handed the 512 × 128 board image and not the whole frame, which is why its
    // boxes are relative to the board.
    QCOMPARE(detector->lastImageSize, boardSize);

    // The paths are written with escaped slashes or plain ones; both must be
    // relative to the day folder, never absolute.
    QFile raw(saved->manifestURL);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    QVERIFY(!raw.readAll().contains(root.path().toUtf8()));

    // The guide tells the user where to find the crops: its paths are these.
    const auto guidePattern = [&saved](const QString &text) {
        // The text is escaped before the placeholders are replaced, so they must be looked up in
        // their escaped form: "<n>" has become "\<n\>" by then. Replacing first would have the
        // inserted "[0-9]+" escaped and matched literally.
        QString pattern = QRegularExpression::escape(text);
        pattern.replace(QRegularExpression::escape(QStringLiteral("<stamp>")), QRegularExpression::escape(saved->stamp));
        for (const char *number : {"<n>", "<k>"})
            pattern.replace(QRegularExpression::escape(QLatin1String(number)), QStringLiteral("[0-9]+"));
        // Anchoring makes the pattern cover the whole path; a match somewhere inside a longer one
        // is not enough.
        return QRegularExpression(QRegularExpression::anchoredPattern(pattern));
    };
    const QRegularExpression boardCrop = guidePattern(guide::GuidePages::boardCropsPath());
    const QRegularExpression playerCrop = guidePattern(guide::GuidePages::playerCropsPath());
    // A null is accepted for the board because of the box outside its image; the seat loop below
    // demands a crop for each card.
    for (const std::optional<QString> &crop : *table.boardCardsCrops)
        QVERIFY2(!crop || boardCrop.match(*crop).hasMatch(), qPrintable(crop.value_or(QString())));
    for (const DatasetManifest::Player &player : manifest->players) {
        for (const std::optional<QString> &crop : *player.hypothesis.cardsCrops)
            QVERIFY2(crop && playerCrop.match(*crop).hasMatch(), qPrintable(crop.value_or(QString())));
    }
}

// Turns the card crops off with a classifier still supplied, to show that the switch alone decides
// whether crops are cut and classified.
void TestDatasetService::withoutCardCropsNoCropsFolder()
{
    QTemporaryDir root;
    auto detector = std::make_shared<FakeBoardDetector>();
    auto classifier = std::make_shared<FakeClassifier>();
    DatasetService service(root.path(), fixedClock());
    OCRROIConfig config = twoSeatConfig();
    // With no blinds region there must be no blinds image, which the file list below confirms.
    config.blindsROI.reset();

    const Expected<DatasetSaveResult> saved =
        waitFor(service.save(makeFrame(), config, true, false, OCRThresholds::startingValues(),
                             DatasetActiveModels{nullptr, detector, classifier}, std::nullopt, sampleMeta()));
    QVERIFY2(saved, qPrintable(saved.error()));
    QCOMPARE(filesBelow(saved->dayFolderURL),
             (QStringList{"board_00-30-00.png", "manifest_00-30-00.json", "player1_00-30-00.png", "player2_00-30-00.png"}));
    QVERIFY(!QFileInfo::exists(saved->dayFolderURL + QStringLiteral("/CardsCrops")));

    const Expected<DatasetManifest> manifest = DatasetManifest::read(saved->manifestURL);
    QVERIFY(manifest);
    QVERIFY(!manifest->presetName);
    // The rectangles stay, but the four lists that go with crops are absent altogether. That
    // differs from a list of nulls, which stands for crops that were asked for and not obtained.
    QVERIFY(manifest->table.boardCardsRects && !manifest->table.boardCardsRects->empty());
    QVERIFY(!manifest->table.boardCardsCrops && !manifest->table.boardCardsHashes
            && !manifest->table.boardCardsLabels && !manifest->table.boardCardsSuggested);
    for (const DatasetManifest::Player &player : manifest->players)
        QVERIFY(!player.hypothesis.cardsCrops && !player.hypothesis.cardsLabels);
    std::lock_guard lock(classifier->mutex);
    QVERIFY(classifier->sizes.empty());
}

void TestDatasetService::failedCropWritesAreReportedAndRecordedAbsent()
{
    // A file where the crops folder belongs makes every crop write fail, while
    // the region images and the manifest still go through.
    QTemporaryDir root;
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("2025-01-31")));
    QFile blocker(root.filePath(QStringLiteral("2025-01-31/CardsCrops")));
    // Opening for writing creates the empty file; no directory of that name can then be made
    // beside it.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto detector = std::make_shared<FakeBoardDetector>();
    DatasetService service(root.path(), fixedClock());

    const Expected<DatasetSaveResult> saved =
        waitFor(service.save(makeFrame(), twoSeatConfig(), true, true, OCRThresholds::startingValues(),
                             DatasetActiveModels{nullptr, detector, std::make_shared<FakeClassifier>()}, std::nullopt,
                             sampleMeta()));
    QVERIFY2(saved, qPrintable(saved.error()));
    QCOMPARE(saved->stamp, QStringLiteral("00-30-00"));
    const Expected<DatasetManifest> manifest = DatasetManifest::read(saved->manifestURL);
    QVERIFY(manifest);

    // Starts with b1, b3 and b4. The box below the board image is not counted, because a crop that
    // was never cut is not a failed write.
    int cards = 3; // the board boxes that have a crop
    for (const DatasetManifest::Player &player : manifest->players)
        cards += int(player.hypothesis.cardsRects.size());
    // One entry for each crop that failed, so the save goes on past the first failure and still
    // succeeds as a whole.
    QCOMPARE(saved->writeFailures.size(), cards);
    QVERIFY2(saved->writeFailures.first().contains(QStringLiteral("board_b1.png")), qPrintable(saved->writeFailures.first()));

    // No manifest entry names a file that is not there.
    QCOMPARE(*manifest->table.boardCardsCrops, OptionalStrings(4));
    QCOMPARE(*manifest->table.boardCardsHashes, OptionalStrings(4));
    // A classifier was supplied, yet the suggestions are null as well: they are recorded only
    // along with a written crop.
    QCOMPARE(*manifest->table.boardCardsSuggested, OptionalStrings(4));
    for (const DatasetManifest::Player &player : manifest->players) {
        const std::size_t n = player.hypothesis.cardsRects.size();
        QCOMPARE(*player.hypothesis.cardsCrops, OptionalStrings(n));
        QCOMPARE(*player.hypothesis.cardsHashes, OptionalStrings(n));
    }
    // "CardsCrops" in this list is the blocking file itself, left in place.
    QCOMPARE(filesBelow(saved->dayFolderURL),
             (QStringList{"CardsCrops", "blinds_00-30-00.png", "board_00-30-00.png", "manifest_00-30-00.json",
                          "player1_00-30-00.png", "player2_00-30-00.png"}));
}

void TestDatasetService::seatWithoutImageGetsNullLists()
{
    // A seat wholly outside the frame has no image, yet the analysis still gives
    // it card boxes: its lists are all null, of their length.
    QTemporaryDir root;
    DatasetService service(root.path(), fixedClock());
    OCRROIConfig config = twoSeatConfig();
    // The seat starts at 1.2 of the frame's width, about pixel 1228 of 1024, so no part of it
    // overlaps the frame.
    config.playerSlots.push_back(PlayerSlotROI{Rect{1.2, 0.1, 0.2, 0.2}});

    const Expected<DatasetSaveResult> saved =
        waitFor(service.save(makeFrame(), config, false, true, OCRThresholds::startingValues(), DatasetActiveModels{},
                             std::nullopt, sampleMeta()));
    QVERIFY2(saved, qPrintable(saved.error()));
    // A region with no pixels is an expected outcome and is not reported as a failed write.
    QVERIFY(saved->writeFailures.isEmpty());
    const Expected<DatasetManifest> manifest = DatasetManifest::read(saved->manifestURL);
    QVERIFY(manifest);
    QCOMPARE(manifest->players.size(), std::size_t(3));
    const PlayerHypothesis &outside = manifest->players[2].hypothesis;
    QVERIFY(!outside.cardsRects.empty());
    QCOMPARE(*outside.cardsCrops, OptionalStrings(outside.cardsRects.size()));
    QCOMPARE(*outside.cardsHashes, OptionalStrings(outside.cardsRects.size()));
    QCOMPARE(*outside.cardsSuggested, OptionalStrings(outside.cardsRects.size()));
    QVERIFY(!QFileInfo::exists(saved->dayFolderURL + QStringLiteral("/player3_00-30-00.png")));
    // Without a classifier the seats that were cut have crops but no suggestions.
    const PlayerHypothesis &first = manifest->players[0].hypothesis;
    QVERIFY(first.cardsCrops && !first.cardsCrops->empty() && (*first.cardsCrops)[0]);
    // The crops exist, but with no classifier each one has a null suggestion, and the list keeps
    // its full length.
    QCOMPARE(*first.cardsSuggested, OptionalStrings(first.cardsRects.size()));
}

// The fixed clock gives three queued saves the same stamp, and a file from before already uses it.
// Each save must therefore move on to a suffix of its own and leave existing files as they are.
void TestDatasetService::savesInOneSecondKeepEverySnapshot()
{
    QTemporaryDir root;
    auto detector = std::make_shared<FakeBoardDetector>();
    DatasetService service(root.path(), fixedClock());
    // A file of an earlier run with the same stamp is left alone as well.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("2025-01-31")));
    // A single region image is enough to claim the stamp: the first save may not reuse 00-30-00
    // even though no manifest of that name exists.
    QFile earlier(root.filePath(QStringLiteral("2025-01-31/player1_00-30-00.png")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    earlier.close();

    // Two frames that differ, saved within the same second.
    QImage second = makeFrame();
    // A plain white frame tells this save's images apart from those of its two neighbours, which
    // are identical.
    second.fill(Qt::white);
    QList<QFuture<Expected<DatasetSaveResult>>> futures;
    // All three are started before any is waited for, so the saves cannot rely on the caller to
    // space them out.
    for (const QImage &frame : {makeFrame(), second, makeFrame()})
        futures << service.save(frame, twoSeatConfig(), true, true, OCRThresholds::startingValues(),
                                DatasetActiveModels{nullptr, detector, nullptr}, std::nullopt, sampleMeta());
    QStringList stamps;
    for (auto &future : futures) {
        const Expected<DatasetSaveResult> saved = waitFor(future);
        QVERIFY2(saved, qPrintable(saved.error()));
        stamps << saved->stamp;
        // Each manifest's crops exist and still hold the bytes it hashed.
        const Expected<DatasetManifest> manifest = DatasetManifest::read(saved->manifestURL);
        QVERIFY(manifest);
        for (std::size_t k = 0; k < manifest->table.boardCardsCrops->size(); ++k) {
            const std::optional<QString> &crop = (*manifest->table.boardCardsCrops)[k];
            if (!crop)
                continue;
            // The crop folder carries the full stamp with its suffix; otherwise board_b1.png of
            // one save would land on that of another.
            QVERIFY(crop->startsWith(QStringLiteral("CardsCrops/Board/%1/").arg(saved->stamp)));
            QCOMPARE(fileDigest(QDir(saved->dayFolderURL).filePath(*crop)), *(*manifest->table.boardCardsHashes)[k]);
        }
    }
    // Suffixes begin at 2 and follow the order in which the saves were requested.
    QCOMPARE(stamps, (QStringList{"00-30-00-2", "00-30-00-3", "00-30-00-4"}));
    QFile check(earlier.fileName());
    QVERIFY(check.open(QIODevice::ReadOnly));
    QCOMPARE(check.readAll(), QByteArray("earlier"));
    // The white frame's board image was not replaced by a later save.
    QCOMPARE(QImage(root.filePath(QStringLiteral("2025-01-31/board_00-30-00-3.png"))).pixelColor(0, 0), QColor(Qt::white));
    QCOMPARE(QDir(root.filePath(QStringLiteral("2025-01-31"))).entryList({"manifest_*.json"}).size(), 3);
}

void TestDatasetService::dayFolderIsUtcDateAndStampIsLocalTime()
{
    QCOMPARE(DatasetService::dayFolderName(fixedMoment()), QStringLiteral("2025-01-31"));
    QCOMPARE(DatasetService::makeStamp(fixedMoment()), QStringLiteral("00-30-00"));
    // 23:59:59 UTC is 13:59:59 of the next day here.
    const QDateTime late(QDate(2024, 12, 31), QTime(23, 59, 59), Qt::UTC);
    // The same instant yields 31 December for the folder and 13-59-59 for the stamp: each part
    // uses its own time zone.
    QCOMPARE(DatasetService::dayFolderName(late), QStringLiteral("2024-12-31"));
    QCOMPARE(DatasetService::makeStamp(late), QStringLiteral("13-59-59"));

    // With the real clock as well.
    QTemporaryDir root;
    DatasetService service(root.path());
    // The clock is read on both sides of the save, since the save's own reading lies somewhere
    // between and cannot be known exactly.
    const QDateTime before = QDateTime::currentDateTime();
    const Expected<DatasetSaveResult> saved =
        waitFor(service.save(makeFrame(), OCRROIConfig{}, false, false, OCRThresholds::startingValues(),
                             DatasetActiveModels{}, std::nullopt, sampleMeta()));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY2(saved, qPrintable(saved.error()));
    const QString day = QFileInfo(saved->dayFolderURL).fileName();
    // Either day is accepted because midnight UTC may pass while the save is running.
    QVERIFY2(day == before.toUTC().toString("yyyy-MM-dd") || day == after.toUTC().toString("yyyy-MM-dd"), qPrintable(day));
    // The format allows no suffix, which holds because the root is new and no stamp is taken yet.
    const QTime stamp = QTime::fromString(saved->stamp, QStringLiteral("HH-mm-ss"));
    QVERIFY(stamp.isValid());
    // Stamps have whole seconds, so the lower bound drops its milliseconds. A save at 12:00:00.700
    // is stamped 12-00-00, which would otherwise look earlier than the reading taken before it.
    const QTime from = before.time().addMSecs(-before.time().msec());
    QVERIFY2(stamp >= from && stamp <= after.time(), qPrintable(saved->stamp));
}

void TestDatasetService::defaultFolderIsUnderTheDataLocation()
{
    QTemporaryDir data;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    // An empty root makes the service use its default place, which is looked up through this
    // variable; pointing it at a temporary folder keeps the test out of the user's own data.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    DatasetService service(QString(), fixedClock());
    const Expected<DatasetSaveResult> result =
        waitFor(service.save(makeFrame(), OCRROIConfig{}, false, false, OCRThresholds::startingValues(),
                             DatasetActiveModels{}, std::nullopt, sampleMeta()));
    // Restored before the checks, because a failing QVERIFY2 returns at once and would leave the
    // changed variable to later tests.
    qputenv("XDG_DATA_HOME", saved);
    QVERIFY2(result, qPrintable(result.error()));
    QCOMPARE(result->manifestURL, data.filePath(QStringLiteral("Quorvel_Dataset/2025-01-31/manifest_00-30-00.json")));
}

// Each row puts a plain file where some part of the folder path should be: the dataset folder
// itself, the day folder in it, or a parent of the dataset folder.
void TestDatasetService::unusableFolderFailsClearly_data()
{
    QTest::addColumn<QString>("blocked"); // relative to the data folder; a file is put there
    QTest::addColumn<QString>("root");    // the service's root, relative to the data folder; empty: the default
    QTest::newRow("dataset folder is a file") << "Quorvel_Dataset" << "";
    QTest::newRow("given dataset folder is a file") << "mine" << "mine";
    // Here the dataset folder can be used and only the day folder cannot, so the failure comes one
    // level further down.
    QTest::newRow("day folder is a file") << "Quorvel_Dataset/2025-01-31" << "";
    QTest::newRow("dataset folder inside a file") << "mine" << "mine/dataset";
}

void TestDatasetService::unusableFolderFailsClearly()
{
    // Permissions do not stop root, a file in the way does.
    QFETCH(QString, blocked);
    QFETCH(QString, root);
    QTemporaryDir data;
    const QString blockedPath = data.filePath(blocked);
    // Creates the parents of the blocking file. Only the day folder row needs a new one, and
    // mkpath also succeeds when the folder already exists.
    QVERIFY(QDir().mkpath(QFileInfo(blockedPath).path()));
    QFile file(blockedPath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    const QByteArray savedEnv = qgetenv("XDG_DATA_HOME");
    // Set for rows with a given root as well, so that even a wrong fallback to the default place
    // would stay inside the temporary folder.
    qputenv("XDG_DATA_HOME", data.path().toUtf8());
    DatasetService service(root.isEmpty() ? QString() : data.filePath(root), fixedClock());
    const Expected<DatasetSaveResult> result =
        waitFor(service.save(makeFrame(), twoSeatConfig(), false, true, OCRThresholds::startingValues(),
                             DatasetActiveModels{}, std::nullopt, sampleMeta()));
    qputenv("XDG_DATA_HOME", savedEnv);
    QVERIFY(!result);
    // Only the common start of the message is fixed, as the folder that could not be made differs
    // between rows; the path has to appear in it too.
    QVERIFY2(result.error().startsWith(QStringLiteral("Could not create the ")), qPrintable(result.error()));
    QVERIFY2(result.error().contains(data.path()), qPrintable(result.error()));
    // Nothing of the snapshot was written anywhere.
    QVERIFY(filesBelow(data.path()).filter(QStringLiteral(".png")).isEmpty());
}

// Uses a file size limit of zero in place of a full disk: folders can still be created, but no
// file can take any bytes.
void TestDatasetService::fullDiskFailsTheSave()
{
    QTemporaryDir root;
    DatasetService service(root.path(), fixedClock());
    // Begins as an error and is assigned inside the block, so the result outlives the limit and
    // the checks run after the limit object is gone.
    Expected<DatasetSaveResult> result = makeError(QString());
    {
        const FileSizeLimit limit(0);
        result = waitFor(service.save(makeFrame(), twoSeatConfig(), false, false, OCRThresholds::startingValues(),
                                      DatasetActiveModels{}, std::nullopt, sampleMeta()));
    }
    QVERIFY2(!result, qPrintable(filesBelow(root.path()).join(' ')));
    // The message names the manifest although the images could not be written either: losing the
    // manifest is what fails the save.
    QVERIFY2(result.error().contains(QStringLiteral("manifest_00-30-00.json")), qPrintable(result.error()));
    // The failed writes leave no partial files behind.
    QCOMPARE(filesBelow(root.path()), QStringList());
}

// A snapshot without its manifest is no snapshot: when the manifest cannot be
// written (a full disk), the images and folders the save made go again.
void TestDatasetService::manifestThatCannotBeWrittenTakesTheImagesAlong()
{
    auto detector = std::make_shared<FakeBoardDetector>();
    auto classifier = std::make_shared<FakeClassifier>();
    const DatasetActiveModels models{nullptr, detector, classifier};
    // Both services are given identical arguments, so the sizes measured in the first folder also
    // hold for the second.
    auto save = [&](DatasetService &service) {
        return waitFor(service.save(makeFrame(), twoSeatConfig(), true, true, OCRThresholds::startingValues(), models,
                                    std::nullopt, sampleMeta()));
    };
    // A complete snapshot first, to find a file size limit that its images fit
    // under and its manifest does not.
    QTemporaryDir probe;
    DatasetService measuring(probe.path(), fixedClock());
    const Expected<DatasetSaveResult> complete = save(measuring);
    QVERIFY(complete);
    qint64 largestImage = 0;
    for (const QString &file : filesBelow(probe.path())) {
        if (file.endsWith(QStringLiteral(".png")))
            largestImage = std::max(largestImage, QFileInfo(probe.filePath(file)).size());
    }
    const qint64 manifestSize = QFileInfo(complete->manifestURL).size();
    // The test depends on the manifest being larger than every image. If that ever changes, this
    // stops with both sizes printed instead of failing obscurely further down.
    QVERIFY2(largestImage < manifestSize, qPrintable(QStringLiteral("%1 %2").arg(largestImage).arg(manifestSize)));

    QTemporaryDir root;
    DatasetService service(root.path(), fixedClock());
    Expected<DatasetSaveResult> result = makeError(QString());
    {
        // The midpoint lets all images through and stops the manifest: with sizes of 2000 and 6000
        // bytes, for example, the limit would be 4000.
        const FileSizeLimit limit(rlim_t((largestImage + manifestSize) / 2));
        result = save(service);
    }
    QVERIFY(!result);
    QVERIFY2(result.error().contains(QStringLiteral("manifest_00-30-00.json")), qPrintable(result.error()));
    QCOMPARE(filesBelow(root.path()), QStringList());
    // filesBelow() does not see empty folders, so the root itself is checked for a day or crops
    // folder left behind.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());

    // What was there before stays: a second failed save on a day that holds a
    // snapshot removes only its own files.
    const Expected<DatasetSaveResult> first = save(service);
    QVERIFY(first);
    const QStringList before = filesBelow(root.path());
    {
        const FileSizeLimit limit(rlim_t((largestImage + manifestSize) / 2));
        result = save(service);
    }
    QVERIFY(!result);
    // Compares file names only: nothing from the first snapshot was removed and nothing from the
    // failed one remains.
    QCOMPARE(filesBelow(root.path()), before);
}

// Parks the first save inside the classifier and looks at the state of both while it is held
// there. The counters show that the second waits its turn, and the recorded threads show that
// neither ran on the test's own thread.
void TestDatasetService::savesRunOffTheGuiThreadOneAtATime()
{
    QTemporaryDir root;
    auto detector = std::make_shared<FakeBoardDetector>();
    auto classifier = std::make_shared<FakeClassifier>();
    classifier->holdFirstCall = true;
    DatasetService service(root.path(), fixedClock());
    const DatasetActiveModels models{nullptr, detector, classifier};

    // save() has to return while its work is still pending. If it ran the work itself, it would
    // stay in the held classification, since the release comes only further down.
    auto first = service.save(makeFrame(), twoSeatConfig(), true, true, OCRThresholds::startingValues(), models,
                              std::nullopt, sampleMeta());
    auto second = service.save(makeFrame(), twoSeatConfig(), true, true, OCRThresholds::startingValues(), models,
                               std::nullopt, sampleMeta());
    // The first save is inside its first classification; the second has not begun.
    QVERIFY(classifier->entered.tryAcquire(1, 60000));
    QVERIFY(!first.isFinished() && !second.isFinished());
    // One detector call means that the second save has not reached its analysis while the first is
    // held.
    QCOMPARE(detector->calls.load(), 1);
    // Lets the held call go on; without it both waits below would block for good.
    classifier->release.release();

    const Expected<DatasetSaveResult> a = waitFor(first);
    const Expected<DatasetSaveResult> b = waitFor(second);
    QVERIFY(a && b);
    QCOMPARE(a->stamp, QStringLiteral("00-30-00"));
    QCOMPARE(b->stamp, QStringLiteral("00-30-00-2"));
    QCOMPARE(detector->calls.load(), 2);
    // Read after both futures have finished, when no save is adding to the set any more.
    QVERIFY(!detector->threads.count(QThread::currentThread()));
    std::lock_guard lock(classifier->mutex);
    QVERIFY(!classifier->threads.count(QThread::currentThread()));
}

void TestDatasetService::relativePath_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("expected");
    QTest::newRow("crop") << "/d/2025-01-31" << "/d/2025-01-31/CardsCrops/Board/12-00-00/board_b1.png"
                          << "CardsCrops/Board/12-00-00/board_b1.png";
    QTest::newRow("base with slash") << "/d/2025-01-31/" << "/d/2025-01-31/board_12-00-00.png" << "board_12-00-00.png";
    // Both paths have to be normalised before they are compared: "/d/x/../2025-01-31" and
    // "/d/./2025-01-31" are the same folder.
    QTest::newRow("unclean paths") << "/d/./2025-01-31" << "/d/x/../2025-01-31/a/b.png" << "a/b.png";
    // The base is a prefix of the file's path as text, but not a parent folder. Cutting by
    // characters would give "1/a/b.png"; the expected result is the bare file name, as for any
    // file outside the base.
    QTest::newRow("sibling sharing a prefix") << "/d/2025-01-3" << "/d/2025-01-31/a/b.png" << "b.png";
    QTest::newRow("outside") << "/d/2025-01-31" << "/e/f.png" << "f.png";
}

void TestDatasetService::relativePath()
{
    QFETCH(QString, base);
    QFETCH(QString, file);
    QFETCH(QString, expected);
    QCOMPARE(DatasetService::relativePath(base, file), expected);
}

// Checks the digest against the well-known SHA-256 value for "abc", in lower-case hex, which is
// the form the manifest comparisons rely on.
void TestDatasetService::sha256Hex()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("abc")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    QCOMPARE(DatasetService::sha256Hex(file.fileName()),
             std::optional<QString>(QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad")));
    // A file that cannot be read gives no value, which keeps it distinct from an empty file, whose
    // digest is a valid one.
    QCOMPARE(DatasetService::sha256Hex(dir.filePath(QStringLiteral("missing"))), std::optional<QString>());
}

QTEST_MAIN(TestDatasetService)
#include "test_dataset_service.moc"
