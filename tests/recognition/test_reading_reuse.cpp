// Reusing the readings of unchanged regions: an engine that keeps them gives
// exactly what a fresh reading of every frame gives, and skips the reading (text,
// card models) only where a region's pixels are the same as before; within a
// region read again, only the text lines whose pixels changed are read.

#include "recognition/engine/RegionReadingCache.h"
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/engine/VisionOCREngineFactory.h"
#include "recognition/engine/VisionOCRService.h"
#include "recognition/text/LineReadingCache.h"
#include "support/PokerTableFrame.h"

#include <QtTest>

#include <cstring>
#include <set>

using namespace quorvel;
namespace tf = quorvel::tableframe;

namespace {

QString dump(const RecognitionResult &result)
{
    Json::Value value = Json::Value::object();
    value["message"] = result.message.toStdString();
    value["players"] = Json::array(result.players, [](const PlayerInfo &p) { return p.toJson(); });
    value["table"] = result.table.toJson();
    value["notes"] = Json::array(std::vector<QString>(result.detectedNotes.begin(), result.detectedNotes.end()),
                                 [](const QString &note) { return Json::string(note); });
    return QString::fromUtf8(Json::serialize(value));
}

struct CountedModels {
    std::shared_ptr<tf::FixedDetector> player = std::make_shared<tf::FixedDetector>(tf::seatDetections());
    std::shared_ptr<tf::FixedDetector> board = std::make_shared<tf::FixedDetector>(tf::boardDetections());
    std::shared_ptr<tf::FakeClassifier> classifier = std::make_shared<tf::FakeClassifier>();

    OCREngineModels models() const { return OCREngineModels{player, board, classifier}; }
    int detectorRuns() const { return player->runs() + board->runs(); }
};

} // namespace

class TestReadingReuse : public QObject {
    Q_OBJECT
private slots:
    void sequenceReadsAsFreshReadings();
    void cacheComparesPixels_data();
    void cacheComparesPixels();
    void cacheKeepsAFewCropsPerRegion();
    void lineCacheComparesLines_data();
    void lineCacheComparesLines();
    void lineCacheStaysWithinItsBytes();
};

void TestReadingReuse::sequenceReadsAsFreshReadings()
{
    // The table moves as a game does; each step names what changed and how many
    // regions must be read again (the rest come from what the engine kept).
    tf::TableContent still = tf::content();
    still.board.resize(3); // the flop

    tf::TableContent betChanged = still;
    betChanged.seats[2]->bet = QStringLiteral("75");

    tf::TableContent cardDealt = betChanged;
    cardDealt.board.push_back(tf::boardFaces()[3]);

    tf::TableContent seatEmptied = cardDealt;
    seatEmptied.seats[4].reset();

    OCRThresholds other = OCRThresholds::startingValues();
    other.clsMinConf = 0.95f;       // fewer cards named
    other.detMinConfPlayer = 0.92f; // one hole card box of the two

    struct Step {
        const char *what;
        const tf::TableContent *table;
        bool rebuild;
        int regionsRead; // seats and board (the blinds have no model to count)
        int linesRead;   // text lines given to the recogniser; -1: any
    };
    const Step steps[] = {
        {"first frame", &still, false, 7, -1},
        {"still", &still, false, 0, 0},
        {"still again", &still, false, 0, 0},
        // The seat's name and stack lines are the same pixels as before; the
        // bet's line is read twice, in the seat and in its zone, which is
        // wider than its text (AmountZoneReading).
        {"one bet changed", &betChanged, false, 1, 2},
        // The board is read again, but its pot line is unchanged.
        {"a card dealt", &cardDealt, false, 1, 0},
        {"a seat emptied", &seatEmptied, false, 1, 0},
        {"back to an earlier table", &betChanged, false, 0, 0},
        {"engine rebuilt with other thresholds", &betChanged, true, 7, -1},
        {"still on the rebuilt engine", &betChanged, false, 0, 0},
    };

    VisionOCREngineFactory factory;
    OCRThresholds thresholds = OCRThresholds::startingValues();
    CountedModels kept; // the models of the engine that keeps its readings
    std::shared_ptr<RecognitionEngine> engine = factory.makeEngine(tf::config(), kept.models(), thresholds);
    std::set<QString> distinct;
    for (const Step &step : steps) {
        if (step.rebuild) {
            thresholds = other;
            engine = factory.makeEngine(tf::config(), kept.models(), thresholds);
        }
        const QImage frame = tf::render(*step.table);
        const int runsBefore = kept.detectorRuns();
        const LineReadingCache &lines = dynamic_cast<const VisionOCREngine &>(*engine).readingCache().lines();
        const std::size_t linesBefore = lines.misses();
        const RecognitionResult reused = engine->recognize(frame);
        // The same frame read afresh by a service of its own, with models of
        // its own: what reuse must give.
        const RecognitionResult fresh = VisionOCREngine::makeResult(
            VisionOCRService(tf::config(), CountedModels().models(), thresholds).recognizeTable(frame));
        QVERIFY2(dump(reused) == dump(fresh),
                 qPrintable(QStringLiteral("%1:\n  reused %2\n  fresh  %3").arg(step.what, dump(reused), dump(fresh))));
        QVERIFY2(reused == fresh, step.what);
        QVERIFY2(kept.detectorRuns() - runsBefore == step.regionsRead,
                 qPrintable(QStringLiteral("%1: %2 regions read").arg(step.what).arg(kept.detectorRuns() - runsBefore)));
        const int linesRead = int(lines.misses() - linesBefore);
        QVERIFY2(step.linesRead < 0 ? linesRead > 0 : linesRead == step.linesRead,
                 qPrintable(QStringLiteral("%1: %2 lines read").arg(step.what).arg(linesRead)));
        distinct.insert(dump(fresh));
    }
    // The steps really change what is read, so equality above means something.
    QCOMPARE(distinct.size(), std::size_t(5));
}

void TestReadingReuse::cacheComparesPixels_data()
{
    QTest::addColumn<QImage>("stored");
    QTest::addColumn<QImage>("asked");
    QTest::addColumn<bool>("found");

    QImage crop(7, 5, QImage::Format_RGB888); // 21 bytes a row, padded to 24
    crop.fill(QColor(30, 60, 90));
    // The same pixels in rows of another length, with other bytes in the padding.
    QImage padded(7, 5, QImage::Format_RGB888);
    static uchar wide[5 * 32];
    std::memset(wide, 0xab, sizeof wide);
    for (int y = 0; y < 5; ++y)
        std::memcpy(wide + 32 * y, crop.constScanLine(y), 21);
    padded = QImage(wide, 7, 5, 32, QImage::Format_RGB888);
    QImage onePixel = crop.copy();
    onePixel.setPixelColor(6, 4, QColor(30, 60, 91));

    QTest::newRow("same pixels") << crop << crop.copy() << true;
    QTest::newRow("same pixels, other row padding") << crop << padded << true;
    QTest::newRow("one pixel differs") << crop << onePixel << false;
    QTest::newRow("other format") << crop << crop.convertToFormat(QImage::Format_RGB32) << false;
    QTest::newRow("other size") << crop << crop.copy(0, 0, 7, 4) << false;
}

void TestReadingReuse::cacheComparesPixels()
{
    QFETCH(QImage, stored);
    QFETCH(QImage, asked);
    QFETCH(bool, found);
    RegionReadingCache cache;
    const RegionReadingCache::Reading reading = std::optional<QString>(QStringLiteral("50/100"));
    cache.store(RegionReadingCache::Region::blinds, 0, stored, reading);
    const auto answer = cache.find(RegionReadingCache::Region::blinds, 0, asked);
    QCOMPARE(answer.has_value(), found);
    if (found)
        QVERIFY(*answer == reading);
    // A reading belongs to its own region only.
    QVERIFY(!cache.find(RegionReadingCache::Region::seat, 0, stored));
    QVERIFY(!cache.find(RegionReadingCache::Region::blinds, 1, stored));
}

void TestReadingReuse::cacheKeepsAFewCropsPerRegion()
{
    RegionReadingCache cache;
    std::vector<QImage> crops;
    for (int i = 0; i <= int(RegionReadingCache::entriesPerRegion); ++i) {
        QImage crop(4, 4, QImage::Format_RGB32);
        crop.fill(QColor(i, i, i));
        crops.push_back(crop);
        cache.store(RegionReadingCache::Region::seat, 2, crop, std::optional<QString>(QString::number(i)));
    }
    // The oldest went when one more came; the others stay, each with its own.
    QVERIFY(!cache.find(RegionReadingCache::Region::seat, 2, crops.front()));
    for (std::size_t i = 1; i < crops.size(); ++i) {
        const auto answer = cache.find(RegionReadingCache::Region::seat, 2, crops[i]);
        QVERIFY(answer);
        QCOMPARE(std::get<std::optional<QString>>(*answer), std::optional<QString>(QString::number(i)));
    }
}

namespace {

TextImagePreprocessor::TextLine textLine(int shade)
{
    TextImagePreprocessor::TextLine line;
    line.image = cv::Mat(30, 60, CV_8UC1, cv::Scalar(255));
    line.image(cv::Rect(10, 10, 20, 10)).setTo(cv::Scalar(shade));
    line.scale = 2;
    line.margin = 10;
    line.pieces = 3;
    line.origin = cv::Point2d(5, 7);
    return line;
}

std::vector<TextObservation> observationsOf(const QString &text)
{
    return {TextObservation{text, Rect{0.1, 0.2, 0.3, 0.4}, 0.9f}};
}

} // namespace

void TestReadingReuse::lineCacheComparesLines_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<bool>("found");
    QTest::newRow("same line") << 0 << true;
    QTest::newRow("one pixel differs") << 1 << false;
    QTest::newRow("same pixels elsewhere in the crop") << 2 << false;
    QTest::newRow("same pixels, other scale") << 3 << false;
    QTest::newRow("same line, crop of another size") << 4 << false;
    QTest::newRow("same pixels, other piece count") << 5 << false;
}

void TestReadingReuse::lineCacheComparesLines()
{
    QFETCH(int, change);
    QFETCH(bool, found);
    LineReadingCache cache;
    TextImagePreprocessor::TextLine line = textLine(0);
    cache.store(line, QSize(300, 50), observationsOf(QStringLiteral("1,250")));
    // The cache keeps its own pixels: the reader's buffer may be reused.
    line.image.setTo(cv::Scalar(128));

    TextImagePreprocessor::TextLine asked = textLine(0);
    QSize source(300, 50);
    switch (change) {
    case 1: asked.image.at<uchar>(29, 59) = 254; break;
    case 2: asked.origin.x += 1; break;
    case 3: asked.scale = 2.5; break;
    case 4: source = QSize(300, 51); break;
    case 5: asked.pieces = 4; break;
    default: break;
    }
    const auto answer = cache.find(asked, source);
    QCOMPARE(answer.has_value(), found);
    if (found) {
        QCOMPARE(answer->size(), std::size_t(1));
        QCOMPARE(answer->front().text, QStringLiteral("1,250"));
    }
    QCOMPARE(cache.hits() + cache.misses(), std::size_t(1));
}

void TestReadingReuse::lineCacheStaysWithinItsBytes()
{
    // Room for about four lines of 60 × 30 pixels.
    LineReadingCache cache(4 * (60 * 30 + 512) + 100);
    for (int shade = 0; shade < 4; ++shade)
        cache.store(textLine(shade), QSize(300, 50), observationsOf(QString::number(shade)));
    QCOMPARE(cache.lines(), std::size_t(4));
    // The oldest line was used just now: the next one in age goes instead.
    QVERIFY(cache.find(textLine(0), QSize(300, 50)));
    for (int shade = 4; shade < 10; ++shade) {
        cache.store(textLine(shade), QSize(300, 50), observationsOf(QString::number(shade)));
        QVERIFY(cache.bytes() <= 4 * (60 * 30 + 512) + 100);
        QCOMPARE(cache.lines(), std::size_t(4));
        if (shade == 4) {
            QVERIFY(!cache.find(textLine(1), QSize(300, 50)));
            QVERIFY(cache.find(textLine(0), QSize(300, 50)));
        }
    }
    // The newest lines stay, each with its own reading.
    for (int shade = 7; shade < 10; ++shade) {
        const auto answer = cache.find(textLine(shade), QSize(300, 50));
        QVERIFY(answer);
        QCOMPARE(answer->front().text, QString::number(shade));
    }
    // A line larger than the whole cache is not kept, and takes nothing out.
    TextImagePreprocessor::TextLine huge = textLine(0);
    huge.image = cv::Mat(100, 100, CV_8UC1, cv::Scalar(0));
    cache.store(huge, QSize(300, 50), observationsOf(QStringLiteral("x")));
    QVERIFY(!cache.find(huge, QSize(300, 50)));
    QCOMPARE(cache.lines(), std::size_t(4));
}

QTEST_MAIN(TestReadingReuse)
#include "test_reading_reuse.moc"
