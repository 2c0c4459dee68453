/*
 * Tests text recognition from the crop to the chosen fields of a seat, mostly on images drawn in
 * memory whose content is known. Rendered tables are rebuilt from a seed; helpers then cut out a
 * seat and list its raw texts, let the seat parser choose among them, or read the whole table
 * through a service. Component labelling and median contrast are compared with OpenCV's results
 * for the same input. Readings share one queue of workers, so the tests that count running and
 * waiting items need it idle when they start.
 */
#include "recognition/engine/VisionOCRService.h"
#include "recognition/text/ConnectedComponents.h"
#include "recognition/text/MedianContrast.h"
#include "recognition/text/TextImagePreprocessor.h"
#include "recognition/text/VisionQueue.h"
#include "support/OCRSampleImages.h"
#include "tables/TableRenderer.h"

#include <QtTest>

#include <QPainter>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

using namespace quorvel;
using namespace std::chrono_literals;

// QTest keeps the values of a data column as variants, which need the metatype of the value's
// type. The macro specialises a Qt template, so it has to stand outside every namespace, the
// anonymous one below included.
Q_DECLARE_METATYPE(quorvel::Rect)
Q_DECLARE_METATYPE(std::optional<QRect>)
Q_DECLARE_METATYPE(cv::Mat)

namespace {

// The ground behind the drawn cards, used by cardsImage() and rectangleFilters(). It is much
// darker than the near-white card faces, so a card's border is a strong edge.
const QColor felt(22, 74, 44);

// Every pixel names its own position, so a crop shows where it was cut.
QImage coordinateImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Red and green hold the low bytes of x and y, and blue holds what lies above them, x's part
    // in the upper four bits. The pixel at (300, 10) becomes red 44, green 10, blue 16. Colours
    // stay unique while both coordinates are below 4096.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x % 256, y % 256, (x / 256) * 16 + y / 256));
    return image;
}

// Draws the cards in the order given, which lets a test shuffle them. An empty list leaves bare
// felt, the case in which no rectangle may be found.
QImage cardsImage(const std::vector<QRect> &cards, QSize size = QSize(640, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(felt);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(248, 248, 248));
    for (const QRect &card : cards)
        painter.drawRoundedRect(card, 3, 3);
    return image;
}

QRectF toPixels(const Rect &r, QSize size)
{
    return QRectF(r.x * size.width(), r.y * size.height(), r.width * size.width(), r.height * size.height());
}

// Compares the four edges one by one, so a box of the right size in the wrong place fails, as does
// one that is right on three sides. A QRect passed here becomes a QRectF first, whose right edge
// is left plus width, not one less as QRect::right() gives.
bool near(const QRectF &a, const QRectF &b, double tolerance)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance
        && std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Opens a gate that work items on the pool wait behind.
class Gate {
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        // The condition is checked before sleeping and after each wake-up. A thread that arrives
        // after open() passes straight through, and a spurious wake-up doesn't let one through
        // early.
        m_changed.wait(lock, [this] { return m_open; });
    }
    void open()
    {
        {
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Wakes all waiting threads, because several work items may stand behind one gate. It is
        // called after the lock is released, so that they don't wake only to wait for the mutex.
        // Nothing closes the gate again.
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// The texts read in one seat (0: the blinds) of a rendered table.
QStringList renderedTexts(quint64 seed, int seat)
{
    const tables::TableScene scene = tables::TableRenderer::makeScene(seed);
    const QImage frame = tables::TableRenderer::render(scene);
    // Seats count from 1 while the slots count from 0, which leaves 0 free to mean the blinds. The
    // blinds region is optional and is opened without a check, so seat 0 may be asked for only on
    // a table that has one.
    const Rect region = seat > 0 ? scene.layout.playerSlots[std::size_t(seat - 1)].area : *scene.layout.blindsROI;
    QStringList read;
    // A region that gives no crop yields an empty list.
    if (const std::optional<QImage> crop = VisionOCRService::cropNormalized(frame, region)) {
        for (const OCRToken &token : VisionOCRService::recognizeTokens(*crop))
            read << token.text;
    }
    return read;
}

// What the seat parser chooses from the tokens read on a seat of a rendered table.
PlayerHypothesis renderedSeatChoice(quint64 seed, int seat)
{
    const tables::TableScene scene = tables::TableRenderer::makeScene(seed);
    const std::optional<QImage> crop = VisionOCRService::cropNormalized(
        tables::TableRenderer::render(scene), scene.layout.playerSlots[std::size_t(seat - 1)].area);
    // Without a crop the result has neither name, stack nor bet, and the callers compare those as
    // empty texts.
    if (!crop)
        return PlayerHypothesis{};
    // The parser gets the crop as well as its tokens. Both describe the same cut-out, so the token
    // boxes are fractions of this crop and not of the frame.
    return VisionOCRService::parsePlayerTokens(VisionOCRService::recognizeTokens(*crop), crop);
}

// What the live reading makes of a seat of a rendered table, read with the
// whole table.
OCRFullResult::Player seatReadWithTheTable(quint64 seed, int seat)
{
    const tables::TableScene scene = tables::TableRenderer::makeScene(seed);
    // The service is built anew for each call from the scene's own layout, so nothing carries over
    // from one row to the next. The models are default-constructed and the thresholds are the
    // starting values.
    const OCRFullResult read = VisionOCRService(scene.layout, OCREngineModels{}, OCRThresholds::startingValues())
                                   .recognizeTable(tables::TableRenderer::render(scene));
    // at() throws for a seat the result doesn't hold, where plain indexing would read past the
    // end.
    return read.players.at(std::size_t(seat - 1));
}

// An image of uniform noise over `levels` grey levels from black, the same
// on every run.
cv::Mat noiseImage(int levels)
{
    cv::Mat image(37, 53, CV_8UC1);
    // A fixed seed makes the noise repeatable, so a failure can be run again on the same pixels.
    // The upper bound of a uniform fill is exclusive: 2 levels give the values 0 and 1, and 256
    // levels the full range of a byte.
    cv::RNG rng(7);
    rng.fill(image, cv::RNG::UNIFORM, 0, levels);
    return image;
}

} // namespace

class TestOcr : public QObject {
    Q_OBJECT

private slots:
    // QTest finds a test's rows by name: it runs cropNormalized_data() first and then
    // cropNormalized() once for each row. Both must be declared as private slots, and a renamed
    // test needs its data function renamed with it, or its QFETCH calls find no data.
    void cropNormalized_data();
    void cropNormalized();
    void cropOfNullImageIsAbsent();
    void convertVisionBox_data();
    void convertVisionBox();
    void joinAndDigitFilter();

    void recognizeStringReadsAndFilters_data();
    void recognizeStringReadsAndFilters();
    void twoReadingsJoinWithOneSpace();
    void nothingToReadGivesNothing();
    void tokensCarryTheirOwnBoxes_data();
    void tokensCarryTheirOwnBoxes();
    void rendererNamesAMissingFont();
    void readsRenderedTables_data();
    void readsRenderedTables();
    void choosesRenderedSeatAmounts_data();
    void choosesRenderedSeatAmounts();
    void choosesRenderedSeatNames_data();
    void choosesRenderedSeatNames();
    void takesNoBetTheAreaCuts_data();
    void takesNoBetTheAreaCuts();
    void takesNoNameTheAreaCuts_data();
    void takesNoNameTheAreaCuts();
    void readsNoPictureAsText_data();
    void readsNoPictureAsText();
    void readsDigitsBetweenLetters_data();
    void readsDigitsBetweenLetters();

    void componentsMatchOpenCVStatistics_data();
    void componentsMatchOpenCVStatistics();
    void medianContrastMatchesOpenCVMedian_data();
    void medianContrastMatchesOpenCVMedian();

    void rectanglesComeBackLeftToRightAtMostFive();
    void rectanglesFollowTheDrawnCards();
    void rectangleFilters_data();
    void rectangleFilters();

    void poolRunsAtMostTwoAtOnce();
    void readersWaitForAFreeWorker();
    void poolPassesErrorsAndRefusesSelfWaits();
    void workersRunOpenCVSingleThreaded();

    void readsGeneratedCropsAccurately();
};

void TestOcr::cropNormalized_data()
{
    QTest::addColumn<QSize>("imageSize");
    QTest::addColumn<Rect>("rect");
    QTest::addColumn<std::optional<QRect>>("expected");

    // The left edge 25.25 goes down to 25 and the right edge 75.75 goes up to 76, which makes 51
    // pixels. Vertically 50.5 and 75.75 become 50 and 76, a height of 26. Rounding to the nearest
    // pixel could cut off part of a letter at the border.
    QTest::newRow("outward to whole pixels") << QSize(101, 101) << Rect{0.25, 0.5, 0.5, 0.25}
                                             << std::optional<QRect>(QRect(25, 50, 51, 26));
    QTest::newRow("whole image") << QSize(100, 80) << Rect{0, 0, 1, 1} << std::optional<QRect>(QRect(0, 0, 100, 80));
    // In doubles 0.1 + 0.2 is a little over 0.3, so the lower edge comes to just above 30 pixels.
    // Taking the ceiling of that as it stands would give 31 and a height of 21 instead of 20.
    QTest::newRow("rounding noise is not a pixel") << QSize(100, 100) << Rect{0.3, 0.1, 0.3, 0.2}
                                                   << std::optional<QRect>(QRect(30, 10, 30, 20));
    // Only the part inside the image is kept: -0.2 to 0.3 becomes 0 to 30 pixels across, and -0.1
    // to 0.4 becomes 0 to 40 down. The size shrinks with the cut instead of the box being moved
    // inside.
    QTest::newRow("partly outside top-left") << QSize(100, 100) << Rect{-0.2, -0.1, 0.5, 0.5}
                                             << std::optional<QRect>(QRect(0, 0, 30, 40));
    QTest::newRow("partly outside bottom-right") << QSize(100, 100) << Rect{0.8, 0.9, 0.5, 0.5}
                                                 << std::optional<QRect>(QRect(80, 90, 20, 10));
    // Starting at 0.5 and reaching back by 0.25, the box covers 0.25 to 0.5 in both directions. A
    // negative size is therefore a box given from its other corner, not an empty one.
    QTest::newRow("negative size spans the other way") << QSize(100, 100) << Rect{0.5, 0.5, -0.25, -0.25}
                                                       << std::optional<QRect>(QRect(25, 25, 25, 25));
    // These values fit no integer, so they have to be clipped while they are still floating point.
    // Converting them to pixel numbers first would be undefined behaviour in C++.
    QTest::newRow("huge values clip to the image") << QSize(100, 50) << Rect{-1e300, -1e300, 2e300, 2e300}
                                                   << std::optional<QRect>(QRect(0, 0, 100, 50));
    QTest::newRow("wholly outside right") << QSize(100, 100) << Rect{1.2, 0.1, 0.3, 0.3} << std::optional<QRect>();
    QTest::newRow("wholly outside top-left") << QSize(100, 100) << Rect{-0.5, -0.5, 0.4, 0.4}
                                             << std::optional<QRect>();
    // The box starts at pixel 100, one past the last column, 99. A shared border without shared
    // pixels is no overlap, so there is no crop rather than one of zero width.
    QTest::newRow("touching the right edge from outside") << QSize(100, 100) << Rect{1.0, 0, 0.1, 1}
                                                          << std::optional<QRect>();
    QTest::newRow("empty width") << QSize(100, 100) << Rect{0.5, 0.5, 0, 0.2} << std::optional<QRect>();
    // Comparisons with NaN are false, so a range check written as "is it outside" would let this
    // value through. The row asks for it to be refused like a box without area.
    QTest::newRow("not a number") << QSize(100, 100) << Rect{std::nan(""), 0, 0.5, 0.5} << std::optional<QRect>();
    // An infinite width is refused, although the huge but finite one above is clipped to the
    // image.
    QTest::newRow("infinite") << QSize(100, 100) << Rect{0, 0, INFINITY, 0.5} << std::optional<QRect>();
}

void TestOcr::cropNormalized()
{
    QFETCH(QSize, imageSize);
    QFETCH(Rect, rect);
    QFETCH(std::optional<QRect>, expected);

    const QImage image = coordinateImage(imageSize.width(), imageSize.height());
    const std::optional<QImage> crop = VisionOCRService::cropNormalized(image, rect);
    QCOMPARE(crop.has_value(), expected.has_value());
    // Rows that expect no crop end here; the lines below open both optionals.
    if (!expected)
        return;
    QCOMPARE(crop->size(), expected->size());
    // The size and two opposite corner pixels fix where the crop was cut, since each pixel's
    // colour names its position. QRect::bottomRight() is the last pixel inside the rectangle,
    // which matches width - 1 and height - 1 in the crop.
    QCOMPARE(crop->pixel(0, 0), image.pixel(expected->topLeft()));
    QCOMPARE(crop->pixel(crop->width() - 1, crop->height() - 1), image.pixel(expected->bottomRight()));
}

void TestOcr::cropOfNullImageIsAbsent()
{
    QVERIFY(!VisionOCRService::cropNormalized(QImage(), Rect{0, 0, 1, 1}));
}

void TestOcr::convertVisionBox_data()
{
    QTest::addColumn<Rect>("bottomLeft");
    QTest::addColumn<Rect>("topLeft");
    // The input measures y upwards from the bottom edge and the result measures it downwards from
    // the top, so y becomes 1 - y - height. Here that is 1 - 0.7 - 0.3 = 0. Leaving out the height
    // would give the box's lower edge instead.
    QTest::newRow("touching the top") << Rect{0.1, 0.7, 0.2, 0.3} << Rect{0.1, 0, 0.2, 0.3};
    QTest::newRow("touching the bottom") << Rect{0.1, 0, 0.2, 0.25} << Rect{0.1, 0.75, 0.2, 0.25};
    QTest::newRow("inside") << Rect{0.5, 0.25, 0.25, 0.5} << Rect{0.5, 0.25, 0.25, 0.5};
    // 1 - 0.9 - 0.2 gives -0.1. The conversion doesn't clip; that is left to cropNormalized(),
    // which cuts a box at the image's edges.
    QTest::newRow("past the edges is kept") << Rect{-0.1, 0.9, 0.5, 0.2} << Rect{-0.1, -0.1, 0.5, 0.2};
}

void TestOcr::convertVisionBox()
{
    QFETCH(Rect, bottomLeft);
    QFETCH(Rect, topLeft);
    const Rect converted = VisionOCRService::convertVisionBox(bottomLeft);
    QCOMPARE(converted.x, topLeft.x);
    // qFuzzyCompare() scales its tolerance with the values and so is of no use against an exact 0,
    // which the first row expects. Adding 1 to both sides moves the comparison away from zero.
    QVERIFY(qFuzzyCompare(1 + converted.y, 1 + topLeft.y));
    QCOMPARE(converted.width, topLeft.width);
    QCOMPARE(converted.height, topLeft.height);
}

void TestOcr::joinAndDigitFilter()
{
    // The two calls show the order of work for digits only: readings are joined with a space
    // first, and the filter then drops that space.
    QCOMPARE(VisionOCRService::joinReadings({"12", "500"}), QStringLiteral("12 500"));
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("12 500")), QStringLiteral("12500"));
    // An empty reading still takes its place between its neighbours.
    QCOMPARE(VisionOCRService::joinReadings({"Pot:", "", "80"}), QStringLiteral("Pot:  80"));
    // Joining gives two spaces, the letter and a line break; blanks at the two ends are then
    // trimmed. The double space in the check above survives because it lies inside the text.
    QCOMPARE(VisionOCRService::joinReadings({" ", "a\n"}), QStringLiteral("a"));
    // The comma and the point stay as they were read, so the result is still text and not a
    // number. The currency sign, the space and the small letters go.
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("$1,060.90 bb")), QStringLiteral("1,060.90"));
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("Pot")), QString());
    // A shortened amount keeps its multiplier; a word after a number is no suffix.
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("Pot: $144K")), QStringLiteral("144K"));
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("Pot 1.25M")), QStringLiteral("1.25M"));
    // The K after 3 begins a longer word, so it is not taken as a multiplier, and neither is the K
    // of the word after 12. What remains are the digits of both numbers, run together.
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("12 Kings 3Kings")), QStringLiteral("123"));
    // Only ASCII digits count: other scripts' digits are not amounts here.
    QCOMPARE(VisionOCRService::keepDigits(QStringLiteral("\u0661\u0662 3")), QStringLiteral("3"));
}

void TestOcr::recognizeStringReadsAndFilters_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("digitsOnly");
    QTest::addColumn<std::optional<QString>>("expected");
    // Text without a digit gives no value when only digits are wanted, not an empty string. A
    // caller can thus tell "nothing usable" from a reading by the optional alone.
    QTest::newRow("word, digits only") << "Pot" << true << std::optional<QString>();
    QTest::newRow("word") << "Pot" << false << std::optional<QString>("Pot");
    QTest::newRow("amount, digits only") << "Pot: 1,234" << true << std::optional<QString>("1,234");
    QTest::newRow("amount") << "Pot: 1,234" << false << std::optional<QString>("Pot: 1,234");
    // The slash is dropped and nothing takes its place, so the two blinds run together into
    // "0.501.00". Whoever needs both amounts has to read the text without the digit filter.
    QTest::newRow("blinds, digits only") << "Blinds: 0.50/1.00" << true << std::optional<QString>("0.501.00");
}

void TestOcr::recognizeStringReadsAndFilters()
{
    QFETCH(QString, shown);
    QFETCH(bool, digitsOnly);
    QFETCH(std::optional<QString>, expected);
    const QImage image = samples::renderLines({shown}, samples::font("DejaVu Sans", 15, false), samples::palettes()[0]);
    // Comparing optionals checks two things at once: whether there is a reading, and what it says.
    QCOMPARE(VisionOCRService::recognizeString(image, digitsOnly), expected);
}

void TestOcr::twoReadingsJoinWithOneSpace()
{
    // Two amounts far apart on one line are two readings.
    QImage image(360, 40, QImage::Format_RGB32);
    image.fill(QColor(232, 232, 228));
    QPainter painter(&image);
    painter.setFont(samples::font("DejaVu Sans", 16, false));
    painter.setPen(QColor(20, 20, 20));
    painter.drawText(10, 27, QStringLiteral("12"));
    painter.drawText(280, 27, QStringLiteral("500"));
    // Drawing has to be finished before the image is read, because the painter may still hold work
    // or its lock on the pixels.
    painter.end();

    const std::vector<OCRToken> tokens = VisionOCRService::recognizeTokens(image);
    // The token count is checked first, to show that the space in the joined string comes from
    // joining two readings and not from one reading with a space in it.
    QCOMPARE(tokens.size(), std::size_t(2));
    QCOMPARE(VisionOCRService::recognizeString(image, false), std::optional<QString>("12 500"));
    QCOMPARE(VisionOCRService::recognizeString(image, true), std::optional<QString>("12500"));
}

void TestOcr::nothingToReadGivesNothing()
{
    QImage blank(200, 40, QImage::Format_RGB32);
    blank.fill(QColor(28, 30, 36));
    // A plain ground gives no value from recognizeString() and an empty list from
    // recognizeTokens(). A null image must behave in the same way, so callers need no check of
    // their own before reading.
    QCOMPARE(VisionOCRService::recognizeString(blank, false), std::optional<QString>());
    QVERIFY(VisionOCRService::recognizeTokens(blank).empty());
    QCOMPARE(VisionOCRService::recognizeString(QImage(), false), std::optional<QString>());
    QVERIFY(VisionOCRService::recognizeTokens(QImage()).empty());
    QVERIFY(VisionOCRService::detectRectangles(QImage()).empty());
    const QImage tiny(1, 1, QImage::Format_RGB32);
    // The single pixel is never set, so its colour is undefined and the result can't be fixed
    // exactly. The check asks that the smallest possible image is survived and gives at most one
    // token.
    QVERIFY(VisionOCRService::recognizeTokens(tiny).size() <= 1);
}

void TestOcr::rendererNamesAMissingFont()
{
    // fontconfig would draw a substitute, so the renderer refuses to draw
    // without a family and says which package brings it.
    QStringList installed = tables::TableRenderer::fontFamilies();
    // With the full list nothing is missing and the message is empty; that emptiness is the signal
    // that drawing may go ahead.
    QVERIFY(tables::TableRenderer::missingFonts(installed).isEmpty());
    installed.removeAll(QStringLiteral("Roboto Condensed"));
    const QString message = tables::TableRenderer::missingFonts(installed);
    QVERIFY2(message.contains(QStringLiteral("\"Roboto Condensed\" (Debian package fonts-roboto)")), qPrintable(message));
    // The closing quote matters: "Roboto" with both quotes doesn't match inside "Roboto
    // Condensed". The check shows that a family still installed isn't reported just because its
    // name begins like the missing one.
    QVERIFY2(!message.contains(QStringLiteral("\"Roboto\"")), qPrintable(message));
}

void TestOcr::readsRenderedTables_data()
{
    // Seats and blinds of rendered tables (tests/tables) that show what a
    // seat holds beside its texts, each read as drawn: a table's seed, the
    // seat (0 for the blinds) and one of its texts.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("text");
    // The cast is needed because QTest checks each value against the type of its column, and a
    // plain 8 is an int. Many of the seeds below are also too large for 32 bits.
    QTest::newRow("a one-digit bet beside a stack of chips") << quint64(8) << 3 << "3";
    QTest::newRow("a bet beside a chip's ring") << quint64(65) << 9 << "0.15";
    QTest::newRow("a chip read as letters before a bet") << quint64(88) << 1 << "3.00";
    QTest::newRow("a bet's cents after a monospaced point, read as a wide ring") << quint64(6000000262) << 3 << "600.00";
    // Both styles of writing amounts occur in the rows. Here the point groups the thousands and
    // the comma starts the cents, while "$3,942.23" below does the reverse. The expected texts
    // keep the separators as drawn.
    QTest::newRow("a slashed zero whose shadow fills half its hole") << quint64(6000000098) << 6 << "455.026,96";
    QTest::newRow("a boxed stack whose box's sides read as marks") << quint64(6000000202) << 5 << "99,34";
    QTest::newRow("a boxed stack whose comma reads as a slash") << quint64(6000000386) << 2 << "$3,942.23";
    QTest::newRow("a bet whose chips read as a digit") << quint64(104) << 4 << "12,000";
    QTest::newRow("chips and a bet read as one unsure word") << quint64(108) << 8 << "6";
    QTest::newRow("a stack near its plate's corner") << quint64(96) << 2 << "452";
    QTest::newRow("bold letters that touch") << quint64(115) << 5 << "maxmaster";
    QTest::newRow("serif letters that touch, with gaps in their ink") << quint64(1000173) << 4 << "baron12";
    // Seat 0 is the blinds line. It is compared as a single token, so the words, the currency
    // signs and the spaces between them all have to come back in one piece.
    QTest::newRow("a blinds text with gaps in its ink") << quint64(1000383) << 0 << "NL $10.00/$20.00 USD";
    QTest::newRow("an underscore read as a space") << quint64(44) << 4 << "prozed_59";
    QTest::newRow("an underscore under its neighbours' boxes") << quint64(105) << 4 << "otter_884";
    QTest::newRow("letters a little apart") << quint64(139) << 1 << "Jackflop";
    QTest::newRow("narrow monospaced letters") << quint64(41) << 3 << "grindpro88";
    QTest::newRow("a short text that loses a digit") << quint64(100) << 0 << "1/1";
    // The next rows pull in opposite directions. A 1 read as an l has to be turned back in
    // "Vega1864" and "rat18", but the second l of "Chip_roll89" stands beside a digit too and must
    // stay. Turning every l beside a digit into a 1 would make that name "Chip_rol189".
    QTest::newRow("a 1 read as l beside digits") << quint64(1147) << 9 << "Vega1864";
    QTest::newRow("a 1 read as l after a digit") << quint64(9028) << 1 << "rat18";
    QTest::newRow("an l beside digits with its twin in the word") << quint64(5020) << 7 << "Chip_roll89";
    QTest::newRow("a 1 held far less likely than an l before digits") << quint64(1166) << 6 << "pro_ninja1287";
    // This row and the next read the same seat of the same table, once for its name and once for
    // its bet. The name lies on the plate and the bet on the felt, and separate rows tell which
    // ground went wrong.
    QTest::newRow("a name on its plate beside a bet on the felt") << quint64(5007) << 8 << "grind_Viking13";
    QTest::newRow("a bet on the felt beside a name on its plate") << quint64(5007) << 8 << "$85.00";
    QTest::newRow("a plate's edge between a bet and a name") << quint64(1059) << 7 << "Jack_Vega";
    // Losing the separator or the digit before it would change the amount a thousandfold or leave
    // just zeros.
    QTest::newRow("a digit beside a chip before a separator") << quint64(192) << 3 << "2.000";
    QTest::newRow("a capital before short letters") << quint64(9029) << 1 << "Nuts";
    QTest::newRow("a j before short letters") << quint64(5158) << 1 << "joe";
    QTest::newRow("a last digit taller than the letters before it") << quint64(1008) << 2 << "Rosa_15";
    QTest::newRow("an unread underscore in a wide monospaced gap") << quint64(1036) << 8 << "Poker_21";
    QTest::newRow("an unread underscore between words") << quint64(9150) << 1 << "Hero_Ace_917";
    QTest::newRow("a short bet whose halo touches a plate") << quint64(1009) << 8 << "60";
    QTest::newRow("a bet on the felt below its plate") << quint64(1052) << 2 << "15,00";
    QTest::newRow("a one-digit bet joined by a chip's ring") << quint64(1020) << 3 << "2";
    QTest::newRow("a chip read as a mark before a one-digit bet") << quint64(5005) << 4 << "5";
    QTest::newRow("a chip read as a letter before a one-digit bet") << quint64(1093) << 9 << "1";
    QTest::newRow("a chip's ring read as a wide O before a bet") << quint64(40065) << 1 << "5";
    QTest::newRow("a chip's ring read as O in a narrowed line") << quint64(5036) << 1 << "8";
    QTest::newRow("a bet that a chip of many pieces outstands") << quint64(1036) << 7 << "8";
    QTest::newRow("a bet beside a chip's edge read as a quote") << quint64(40066) << 9 << "8";
    QTest::newRow("a two-digit bet close under its plate") << quint64(50177) << 1 << "50";
    QTest::newRow("digits after an underscore, taller than the letters") << quint64(5130) << 3 << "vega_Hunter_15";
    QTest::newRow("a digit read again as a letter") << quint64(9158) << 1 << "Baron80";
    QTest::newRow("a digit read again as an s") << quint64(9123) << 6 << "JackCard83";
    // A line is read at several sizes and the readings are weighed against each other, so one size
    // that misreads a letter can be outvoted. Rows further down cover the harder case in which
    // just one size reads an underscore correctly.
    QTest::newRow("two sizes that agree outvote the third") << quint64(40122) << 6 << "Master1611";
    // Here the S has to give way to a 5, though it was held a little more likely.
    QTest::newRow("an S beside a digit held nearly as likely a 5") << quint64(50045) << 5 << "tilt55";
    // Again one seat read for both of its texts, this time with a plate and a felt that are both
    // dark, so the two grounds differ little.
    QTest::newRow("a name on a dark plate beside a bet on the dark felt") << quint64(40006) << 4 << "sharp_Jack_72";
    QTest::newRow("a bet on the dark felt beside a name on a dark plate") << quint64(40006) << 4 << "$1.200";
    QTest::newRow("a capital J reaching below the line") << quint64(50204) << 4 << "DealerJoe";
    // The case of a j can't be told from its height alone: with its dot it stands as high as a
    // capital. This name wants the small letter, while the names with "DJ" and "JJ" after it want
    // the capital.
    QTest::newRow("a j whose dot stands high over small letters") << quint64(31) << 7 << "joe";
    QTest::newRow("a capital J among more capitals and digits than small letters") << quint64(4000000085) << 3
                                                                                  << "DJ4rosa";
    QTest::newRow("a capital J with no small letter beside it") << quint64(4000000079) << 5 << "JJ_tilt";
    QTest::newRow("a capital J before small letters whose boxes take in an ascender") << quint64(5000000030) << 5
                                                                                      << "DJ4life";
    QTest::newRow("a bold j whose dot touches its stem") << quint64(1000362) << 3 << "jack";
    // A small x and a capital X have the same shape, so only the size against the neighbouring
    // letters tells them apart. The same goes for the W two rows down, where the capital has to
    // win.
    QTest::newRow("a small x taken for a capital at a name's head") << quint64(1000426) << 3 << "x_vega";
    QTest::newRow("a small x before a digit taken for a capital") << quint64(4000000153) << 1 << "x1oracle";
    QTest::newRow("a capital W as low as a box's rough small letters") << quint64(4000000123) << 3 << "Wolfnit";
    QTest::newRow("a chip read as a digit above a one-digit bet") << quint64(53) << 2 << "3";
    QTest::newRow("a chip read as a digit above a bet") << quint64(1142) << 1 << "0.10";
    QTest::newRow("a name parted after its underscore") << quint64(1000032) << 5 << "Hero_Sam";
    // From here several rows hold a digit between letters, where the context speaks for a letter
    // and the shape has to decide. "TiltOtter" among them is the opposite case: its O stands
    // between letters as well and must not become a zero.
    QTest::newRow("a zero between letters") << quint64(1000007) << 3 << "DJ0nuts";
    QTest::newRow("a zero between letters read as an O") << quint64(1000382) << 1 << "x0nuts";
    QTest::newRow("an 8 between letters read as a tall s") << quint64(1000378) << 1 << "Oz8nuts";
    QTest::newRow("an 8 after capitals read as a B") << quint64(1000344) << 2 << "DJ8tilt";
    QTest::newRow("a capital O beginning a word after small letters") << quint64(124) << 9 << "TiltOtter";
    // One mistaken digit can be read as i, t or l, so the rows cover each of these. The flag
    // falling to the left from the top and the foot under the stem are what mark a 1.
    QTest::newRow("a 1 between letters read as an undotted i") << quint64(1000020) << 7 << "el1kaiser";
    QTest::newRow("a 1 between letters read as a t") << quint64(1000262) << 3 << "AA1vega";
    QTest::newRow("a 1 before a digit read as an l") << quint64(1000240) << 6 << "win16";
    QTest::newRow("a 1 between letters whose flag, shorter than its stem is wide, falls from its top")
        << quint64(5000000252) << 5 << "x1kaiser";
    QTest::newRow("a 1 read as an i whose falling flag sits over a foot off centre") << quint64(1000436) << 3
                                                                                    << "Vega183";
    // The counterpart to the rows around it: this l stands directly before a digit, has a serif at
    // its top, and still has to stay a letter.
    QTest::newRow("a serif l with a slab at its top before a digit") << quint64(2000000128) << 7 << "el2vega";
    QTest::newRow("a 1 read as a t whose short flag falls from its top") << quint64(5000000177) << 2 << "J1hunter";
    QTest::newRow("an i after a capital in two pieces, its dot apart") << quint64(4000000099) << 1 << "RosaMike1870";
    QTest::newRow("a faint hairline underscore read as a space") << quint64(1000261) << 1 << "Baron_shark";
    QTest::newRow("a name across the edge of a glossy plate's lit half") << quint64(5000000334) << 5 << "proTiger976";
    QTest::newRow("a serif name across the edge of a glossy plate's lit half") << quint64(5000000015) << 3
                                                                               << "Annagrind946";
    QTest::newRow("an underscore touching the letters on both sides") << quint64(1000014) << 3 << "Queen_joe";
    QTest::newRow("an underscore touching a capital after it") << quint64(5000000020) << 8 << "Viking_Nit";
    QTest::newRow("an outline's hollow underscore beside the name it outlines") << quint64(1000245) << 4
                                                                                << "Max_ninja";
    QTest::newRow("a narrow O beginning a name read as a zero") << quint64(1000451) << 6 << "Oz_gold";
    // The text literal is read as UTF-8, so this file has to be saved in that encoding for the
    // pound and euro signs to match.
    QTest::newRow("a number parted at its wide comma") << quint64(1000061) << 3 << "£336,227";
    QTest::newRow("a bet parted at its wide comma") << quint64(1000080) << 7 << "0,25";
    QTest::newRow("monospaced zeros marked with a dot") << quint64(1000423) << 4 << "8.000";
    QTest::newRow("a leading group beside a monospaced zero's dot") << quint64(1000058) << 2 << "20.55";
    // The row accepts only the point. With a comma the text would be another amount to a reader
    // who takes the comma for the start of the cents.
    QTest::newRow("a point in small digits, read as a comma") << quint64(1000036) << 4 << "$21.606";
    QTest::newRow("a stack on the shadow that wraps its digits") << quint64(1000392) << 1 << "2,39";
    QTest::newRow("a number read with a space before its separator") << quint64(1000141) << 9 << "40,862.67";
    QTest::newRow("light letters with a dark outline") << quint64(1000004) << 3 << "Kaiser67";
    QTest::newRow("olive letters outlined on a green plate") << quint64(1000045) << 3 << "life35";
    QTest::newRow("outlined zeros, the outline in their holes") << quint64(1000021) << 1 << "0.06";
    QTest::newRow("shadowed zeros, the shadow in their holes") << quint64(1000303) << 2 << "1200.00";
    QTest::newRow("the edge of a text's last letters read surer than the text") << quint64(1000120) << 5 << "tilt17";
    QTest::newRow("a first letter at a plate's rounded corner") << quint64(1000082) << 2 << "Bluff78";
    QTest::newRow("a first capital at a plate's corner") << quint64(204) << 3 << "Viking_Max328";
    QTest::newRow("a first digit at a see-through plate's rim") << quint64(1000063) << 3 << "3.77";
    QTest::newRow("a first letter under a plate's rounded corner") << quint64(1000349) << 3 << "Stack_rat452";
    QTest::newRow("a last digit over a plate's rounded corner") << quint64(1000402) << 9 << "FlopTilt1621";
    QTest::newRow("a short name under a plate's rounded corner") << quint64(1000333) << 4 << "pro";
    QTest::newRow("small letters beside an avatar still large at half size") << quint64(5000000074) << 5
                                                                             << "rosa1285";
    QTest::newRow("a short name beside an avatar still large at half size") << quint64(4000000021) << 2 << "Fish";
    // The comma of the upper line reaches down to the letters of the lower one. The next row reads
    // the same seat for its name, so the pair shows that neither line takes ink from the other.
    QTest::newRow("a comma right over a letter of the line below") << quint64(1000138) << 6 << "9,884";
    QTest::newRow("letters right under a comma of the line above") << quint64(1000138) << 6 << "lucky_Turn";
    QTest::newRow("a leading digit whose glow a point parts from the rest") << quint64(1000179) << 3 << "1.26";
    QTest::newRow("a bet whose glow a comma parts") << quint64(1000123) << 7 << "8,500";
    QTest::newRow("a faint underscore that no ink threshold keeps") << quint64(1000055) << 1 << "joe_Donk";
    QTest::newRow("an underscore set low under the line") << quint64(1000261) << 4 << "Anna_76";
    QTest::newRow("a 1 between letters read as an l") << quint64(1000478) << 2 << "el1vega";
    QTest::newRow("a 1 read as an i beside a foot a pixel off centre") << quint64(1000278) << 8 << "mr1gold";
    QTest::newRow("a 1 whose box the recogniser set over its neighbour") << quint64(1000124) << 1 << "Oz1life";
    QTest::newRow("a 1 read as an i, its foot off centre") << quint64(4000000193) << 6 << "mr1vega";
    QTest::newRow("a monospaced 1 read as an i, its foot off centre") << quint64(4000000336) << 4 << "mr1oracle";
    QTest::newRow("a typewriter l whose top serif is a slab") << quint64(5000000400) << 4 << "Dealer";
    // This word holds an l and a 1 side by side, so both readings have to come out of one
    // comparison. The other l in the word serves as the pattern: a shape like it is an l, and one
    // unlike it is a digit.
    QTest::newRow("an l drawn alike another l of its word, beside a 1") << quint64(5000000277) << 4 << "el1life";
    QTest::newRow("a monospaced 1 read as an l, lower than the word's l") << quint64(6000000118) << 6 << "AA1oracle";
    QTest::newRow("a serif 1 read as an l, lower than the word's l and k") << quint64(6000000362) << 1 << "el1kaiser";
    QTest::newRow("a serif 1 read as an l, lower than the word's d, as high as its digit") << quint64(1000030) << 1
                                                                                           << "Panda11";
    // In this row and the next a letter stands right before the digits and must remain one. Its
    // height against the capital and the digits is the clue, and it goes opposite ways: the l is
    // higher than they are, the t lower.
    QTest::newRow("a flagged l higher than the word's capital and digits") << quint64(5000000111) << 7 << "Oracle66";
    QTest::newRow("a t lower than the word's capital and digits") << quint64(4000000197) << 4 << "Hunter29";
    QTest::newRow("an l whose box lies over the capital beside it") << quint64(6000000123) << 8 << "el_Bluff";
    QTest::newRow("an l whose box lies over the small letter beside it") << quint64(1000361) << 7 << "grind_Roll";
    QTest::newRow("an l beside an underscore that is no piece of its own") << quint64(1000266) << 2 << "kat_lucky";
    QTest::newRow("a capital J with a short hook read as an I") << quint64(5000000064) << 1 << "JJ8tilt";
    QTest::newRow("a capital J with a short hook read as a bracket") << quint64(5000000234) << 2 << "DJ_life";
    // Two letters f that touch share their crossbar, so the second can pass for a t. The expected
    // names end in "bluff", with both letters kept.
    QTest::newRow("an f joined to the f before it read as a t") << quint64(4000000353) << 4 << "JJ2bluff";
    QTest::newRow("a serif f joined to the f before it read as a t") << quint64(6000000151) << 1 << "JJ4bluff";
    QTest::newRow("a 5 before a name's last digit read as an S") << quint64(4000000331) << 6 << "Dealer_Rat50";
    // Amounts hold digits and separators apart from a currency sign or multiplier, so an @, an 8
    // or a registered sign may all stand where a marked zero was drawn. The blinds lines below
    // show the same confusion among words.
    QTest::newRow("a leading zero read as an @") << quint64(1000299) << 2 << "0.15";
    QTest::newRow("a slashed zero read as an 8") << quint64(5000000138) << 7 << "0,70";
    QTest::newRow("a slashed zero read as a registered sign") << quint64(5000000138) << 1 << "0,12";
    QTest::newRow("a blinds text whose slashed zero reads as an 8") << quint64(5000000309) << 0 << "0.25/0.50";
    QTest::newRow("a 6 whose box holds only its bowl") << quint64(224) << 7 << "6";
    QTest::newRow("a 6 after a 1 in a stack") << quint64(137) << 8 << "160";
    QTest::newRow("an 8 whose waist the ink leaves open") << quint64(4000000217) << 2 << "Kaiser78";
    QTest::newRow("a blinds text whose zero reads as an @") << quint64(1000329) << 0 << "Blinds 0.13/0.25 Ante 0.03";
    // A zero marked with a dot is taken for @, O, o or Q in these four names, so the repair can't
    // be tied to a single wrong letter.
    QTest::newRow("a dotted zero between letters read as an @") << quint64(5000000031) << 7 << "JJ0nuts";
    QTest::newRow("a dotted zero between letters read as an O") << quint64(6000000165) << 3 << "Oz0nuts";
    QTest::newRow("a dotted zero between letters read as a small o") << quint64(5000000153) << 5 << "o0tilt";
    QTest::newRow("a dotted zero between letters read as a Q") << quint64(5000000344) << 1 << "q0gold";
    QTest::newRow("a zero between letters read as a small o") << quint64(5000000340) << 3 << "J0bluff";
    QTest::newRow("a zero read as a small o beside no small letter but an i") << quint64(5000000161) << 5 << "J0tilt";
    QTest::newRow("a monospaced zero read as a small o beside an i") << quint64(4000000014) << 7 << "J0tilt";
    // The zero and the o of this word are about equally wide, so width can't separate them. Rows
    // further on have zeros both wider and narrower than the o, and "qOracle" and "mrOracle" need
    // the letter O kept.
    QTest::newRow("a round zero between letters as wide as the word's o") << quint64(5000000028) << 4 << "q0ronin";
    QTest::newRow("a round zero after small letters as wide as the word's o") << quint64(4000000313) << 3 << "mr0ronin";
    QTest::newRow("a monospaced O as wide as the word's small letters") << quint64(1000131) << 8 << "qOracle";
    QTest::newRow("a narrow zero whose box takes in the next letter") << quint64(4000000474) << 2 << "J0vega";
    QTest::newRow("a wide O whose box takes in a neighbour's edge") << quint64(5000000201) << 3 << "mrOracle";
    QTest::newRow("a round zero as wide as the word's o, other letters touching") << quint64(5000000115) << 3
                                                                                  << "AA0oracle";
    QTest::newRow("a round zero as wide as the word's o, its f's touching") << quint64(6000000280) << 3 << "o0bluff";
    QTest::newRow("a wide round zero narrower for its height than the word's o") << quint64(5000000041) << 3
                                                                                 << "JJ0ronin";
    QTest::newRow("a wide round zero after small letters narrower than the word's o") << quint64(4000000290) << 1
                                                                                      << "el0ronin";
    QTest::newRow("a wide round zero before a small o") << quint64(1000172) << 2 << "DJ0oracle";
    QTest::newRow("a round zero ending a name's number read as an O") << quint64(1000016) << 6 << "Panda70";
    QTest::newRow("a 6 before a name's last digit read as an accented e") << quint64(5000000109) << 4 << "Turn61";
    QTest::newRow("a rounded 6 before a name's last digit read as an accented e") << quint64(5000000075) << 6 << "gold61";
    QTest::newRow("a round zero after a 1 ending a name read as an O") << quint64(5000000389) << 5 << "tilt10";
    // The opposite mistake to the earlier ones: a letter is read as a 1 and has to be turned back.
    // In "turn_river956" the i stands between letters, and in the two names with "Roll" the l
    // stands beside its twin.
    QTest::newRow("a monospaced i whose dot touches its stem read as a 1") << quint64(5000000031) << 4 << "turn_river956";
    QTest::newRow("a short monospaced i whose dot touches its stem read as a 1") << quint64(1000228) << 2 << "King";
    QTest::newRow("a monospaced l after its twin read as a 1") << quint64(5000000409) << 2 << "Roll_1831";
    QTest::newRow("a monospaced l after its twin read as a 1 before digits") << quint64(1000276) << 3 << "Roll964";
    QTest::newRow("a serif zero before a small o read as one too") << quint64(5000000417) << 9 << "DJ0oracle";
    // A single letter before an underscore gives little ink to judge by, and is easily dropped or
    // parted from the rest. The expected text is one token, so the letter, the underscore and the
    // word must arrive together.
    QTest::newRow("a lone first letter before an underscore") << quint64(1000257) << 3 << "o_Kaiser";
    QTest::newRow("a lone first letter before a monospaced underscore") << quint64(4000000019) << 1 << "o_Kaiser";
    QTest::newRow("a short first word before a monospaced underscore") << quint64(5000000157) << 2 << "mr_Bluff";
    QTest::newRow("a q before an underscore under the small letters") << quint64(5000000331) << 7 << "q_nuts";
    // Dropping the point would leave "1461", a thousand times the amount for a reader who takes it
    // as a decimal point. A mark this small is close to noise in size, so it is its place between
    // digits that must save it.
    QTest::newRow("a tiny point set tight between digits") << quint64(4000000278) << 4 << "1.461";
    QTest::newRow("a tiny comma set tight, its tail below the digits") << quint64(4000000244) << 1 << "$23,71";
    QTest::newRow("a tiny point in a shortened amount") << quint64(4000000117) << 2 << "15.5K";
    QTest::newRow("a tiny thousands comma before a point read") << quint64(4000000455) << 1 << "2,171.99";
    QTest::newRow("a tiny point in a bet") << quint64(4000000065) << 1 << "2.13";
    // The boxes of these digits reach below the ink itself, so a comma's tail doesn't stand out
    // under them. Its depth has to be judged against the digits' ink and not against their boxes.
    QTest::newRow("a comma beside zeros whose boxes reach below their ink") << quint64(5000000039) << 8 << "1,000.00";
    QTest::newRow("a light face's comma beside boxes that reach below the digits") << quint64(4000000314) << 6
                                                                                    << "3,641";
    QTest::newRow("a light face's comma in a stack") << quint64(4000000336) << 4 << "4,654";
    QTest::newRow("a comma in a narrow face's small stack") << quint64(4000000244) << 2 << "$88,71";
    QTest::newRow("a bet's comma in a box, beside boxes that reach below the digits") << quint64(6000000037) << 1
                                                                                      << "3,000";
    QTest::newRow("a bet's comma in a box after a currency sign") << quint64(6000000220) << 5 << "$2,000";
    QTest::newRow("a faint bet's point, its digits' foot lighter than a fixed ink level") << quint64(5000000001) << 8
                                                                                         << "17.50";
    QTest::newRow("digits of a name beside a serif's loose foot") << quint64(1000071) << 4 << "Dmitri16";
    QTest::newRow("an unsure short first word before an underscore") << quint64(1000168) << 3 << "AA_Panda";
    QTest::newRow("an unsure first word ending in an underscore") << quint64(1000294) << 1 << "q_Kaiser";
    QTest::newRow("a lone first letter read apart from the word it touches") << quint64(4000000276) << 9
                                                                            << "J_Hunter";
    QTest::newRow("a lone round first letter read apart from the word it touches") << quint64(5000000086) << 2
                                                                                  << "o_Panda";
    // A lone digit has no neighbours to confirm it, and chips beside it can look like more
    // characters. The row asks for exactly "8", so a chip read as a second digit fails it as
    // surely as a missing bet.
    QTest::newRow("a one-digit bet on its shadow beside chips") << quint64(1000351) << 2 << "8";
    QTest::newRow("a two-digit bet on its shadow beside chips") << quint64(1000421) << 6 << "60";
    QTest::newRow("a one-digit bet whose halo lies beside chips") << quint64(1000131) << 1 << "6";
    QTest::newRow("a one-digit bet whose halo lies beside a chip") << quint64(1000336) << 8 << "6";
    QTest::newRow("a monospaced comma read as a word of its own") << quint64(1000278) << 3 << "106,36";
    QTest::newRow("an unsure shortened amount parted at its comma") << quint64(1000471) << 3 << "1,99K";
    QTest::newRow("a tall currency sign before digits larger than the name") << quint64(4000000399) << 2 << "$6,370";
    // An outline is ink of the other polarity round each letter and can join the letters into
    // longer shapes. The expected text is the filled letters, read once and in one piece.
    QTest::newRow("an outlined name whose letters join into two runs") << quint64(4000000335) << 6 << "Hero_Nuts843";
    QTest::newRow("a shadowed first digit that its comma makes a taller shape") << quint64(1000343) << 9 << "2,303";
    QTest::newRow("a small letter that its taller neighbours make a taller shape") << quint64(1000439) << 7 << "Lucky_21";
    QTest::newRow("a bet's first digit read together with the chip before it") << quint64(1000072) << 7 << "125";
    QTest::newRow("a first digit read with a chip before a separator") << quint64(106) << 4 << "1.25";
    QTest::newRow("a chip read as a mark of its own before a bet") << quint64(1000219) << 1 << "0.02";
    QTest::newRow("outlined digits whose outline breaks into bits") << quint64(4000000220) << 3 << "3.09";
    QTest::newRow("an outlined stack whose outline breaks into bits") << quint64(1000455) << 4 << "368,93";
    QTest::newRow("an outlined name whose edge reads as hollow letters") << quint64(4000000338) << 5 << "Nuts_king";
    QTest::newRow("an outlined name read mixed with its edge") << quint64(4000000220) << 2 << "donk_Pro50";
    QTest::newRow("thin serif digits in a thick outline") << quint64(4000000247) << 6 << "€82,19";
    QTest::newRow("a thin serif bet in a thick outline") << quint64(1000155) << 8 << "€8.5K";
    // Right after a currency sign only a digit makes sense, which settles a stem that by its shape
    // could be either character.
    QTest::newRow("a thin serif 1 after a currency sign read as an l") << quint64(1000369) << 2 << "€1";
    QTest::newRow("touching digits on a tab of another tone") << quint64(5000000007) << 3 << "225";
    QTest::newRow("a stack on a tab under a glossy plate") << quint64(5000000089) << 1 << "317";
    QTest::newRow("a stack on a band of its plate") << quint64(5000000032) << 1 << "131";
    QTest::newRow("a first digit that a tab's ground closes round") << quint64(5000000240) << 4 << "47.10";
    QTest::newRow("a stack on a glossy plate's lighter half") << quint64(5000000074) << 2 << "105.21";
    QTest::newRow("a monospaced stack on a glossy plate's lighter half") << quint64(5000000325) << 2 << "2.34";
    QTest::newRow("a stack that parts its tab in two") << quint64(5000000437) << 2 << "$8.96";
    QTest::newRow("a stack that parts its band in two") << quint64(5000000173) << 3 << "18,12";
    QTest::newRow("a stack whose letters touch its tab's rim") << quint64(5000000296) << 7 << "1,72K";
    // The ground beside a line is judged by the region of about the colour of
    // a seed beside it: two seeds share a region only when they lie in it
    // and are of one colour.
    QTest::newRow("a bet whose seeds differ a little in colour") << quint64(1000023) << 1 << "1,20";
    QTest::newRow("stacks on tabs of their plate's colour") << quint64(5000000296) << 4 << "1,29K";
    QTest::newRow("a chip and a bet of another colour read as one word") << quint64(5000000007) << 6 << "9";
    QTest::newRow("a chip and a bet of a near colour read as one word") << quint64(5000000121) << 6 << "8";
    // The rows from here on set a stack in a box of its own. The box's edge can pass for ink,
    // touch the digits, or leave hardly any ground round them to measure, and the rows vary these
    // three.
    QTest::newRow("a stack in a box that fits it closely, under its plate") << quint64(6000000001) << 4 << "13.60";
    QTest::newRow("a short stack in a tight box, a pixel over and under it") << quint64(6000000007) << 3 << "360";
    QTest::newRow("a bet in a tight box with a border") << quint64(6000000025) << 5 << "500";
    QTest::newRow("a stack in a box under a plate whose rim lies between them") << quint64(6000000001) << 1 << "3.79";
    QTest::newRow("a stack in a box that the crop's edge cuts") << quint64(6000000388) << 2 << "8.24";
    QTest::newRow("a stack in a box close under the name's letters") << quint64(6000000012) << 1 << "3071";
    QTest::newRow("a stack in a box whose border's lower edge stands out as ink") << quint64(6000000005) << 2 << "27.19";
    QTest::newRow("a stack in a box whose border stands out as ink all round") << quint64(6000000127) << 3 << "20.15";
    QTest::newRow("a stack in a box with an avatar right against one end") << quint64(6000000124) << 1 << "€3.37";
    QTest::newRow("a stack in a bordered box with something against one end") << quint64(6000000008) << 2 << "837,77";
    // The comma hangs below the digits and comes near the lower edge of the box. Cutting the line
    // close to the digits' foot would take the comma's tail off, and cutting it deeper would take
    // in the edge.
    QTest::newRow("a stack in a tight box whose comma hangs below the digits") << quint64(6000000006) << 1 << "$15,627";
    QTest::newRow("a stack in a tight rounded box whose comma hangs below the digits") << quint64(6000000052) << 4
                                                                                         << "1,975";
    QTest::newRow("a stack in a box whose border's edge stops short of the stack's first digit") << quint64(6000000090) << 5
                                                                                                  << "$307";
    QTest::newRow("a stack in a tight box under the plate whose edge stands out as ink") << quint64(6000000274) << 3
                                                                                          << "596.48";
    QTest::newRow("a stack in a rounded box whose edge stands out as ink") << quint64(6000000132) << 5 << "$9,71";
    QTest::newRow("a stack in a box under the plate whose rim stands out as ink") << quint64(6000000067) << 1 << "9.11";
    QTest::newRow("a stack in a tight rounded box whose rim stands out as ink") << quint64(6000000165) << 1 << "249";
    QTest::newRow("a stack in a rounded bordered box whose corners stand out as specks") << quint64(6000000087) << 4
                                                                                         << "756";
    QTest::newRow("a stack in a square bordered box whose corner stands out as a speck") << quint64(6000000140) << 5
                                                                                          << "$166";
    QTest::newRow("a stack in a square bordered box under the plate, a speck at its corner") << quint64(6000000229)
                                                                                              << 4 << "4,241";
    // A single pixel beside the first digit must not become a mark in front of the number. The
    // next rows have such pixels at the other end and in pairs.
    QTest::newRow("a stack in a box with a lone pixel of ink beside its first digit") << quint64(6000000047) << 6
                                                                                        << "17.13";
    QTest::newRow("a stack in a box with a lone pixel of ink beside its last digit") << quint64(6000000101) << 5
                                                                                       << "15.36";
    QTest::newRow("a stack in a box with two pixels of ink beside its digits") << quint64(6000000085) << 3 << "473";
    // When a side of the box joins the line it looks like a tall thin character at the end, much
    // like a 1 or an l. The rows cover the left side, the right side and both together.
    QTest::newRow("a stack in a bordered box whose left side joins its line") << quint64(6000000202) << 6 << "58,16";
    QTest::newRow("a stack in a bordered box whose right side joins its line") << quint64(6000000169) << 1 << "€273K";
    QTest::newRow("a stack whose box's side, taller than its digits, joins its line") << quint64(6000000103) << 5
                                                                                     << "3,10";
    QTest::newRow("a stack in a rounded box whose side stands out as ink past its last digit") << quint64(6000000012)
                                                                                                << 5 << "1111";
    QTest::newRow("a stack whose box's two sides, in about its digits' colour, join its line") << quint64(6000000014)
                                                                                              << 1 << "10,490.94";
    QTest::newRow("a stack whose box's two sides join its line, one right against its last digit")
        << quint64(6000000191) << 1 << "£399,573";
    QTest::newRow("a stack whose box's two sides join its line, reaching a pixel past it at one end each")
        << quint64(6000000335) << 4 << "744.37";
    // Guards the removal of box sides: here the tall shapes at both ends are real letters.
    // Dropping tall thin pieces at a line's ends without a further test would leave "3oracle" or
    // "J3orac" shortened at one end or both.
    QTest::newRow("a name whose J and l at its ends stand as tall as a box's sides") << quint64(1000209) << 2
                                                                                     << "J3oracle";
    // A light box that fits its dark digits closely on a dark plate: the
    // pixels round the line are mostly the plate's, as dark as the digits.
    QTest::newRow("a stack in a light box on a dark plate") << quint64(6000000311) << 2 << "63918";
    QTest::newRow("a stack with a point in a light box on a dark plate") << quint64(6000000346) << 2 << "10.06";
    // The whole box stands out as one shape, and the digits are the holes in it, just as a letter
    // such as O has a hole. The line has to be found from the holes.
    QTest::newRow("a stack whose padded box stands out round its digits as a letter round holes") << quint64(6000000003)
                                                                                                  << 1 << "61738.38";
    QTest::newRow("a stack in a taller box that stands out round its digits") << quint64(6000000021) << 1 << "33.66";
    QTest::newRow("a short stack whose box stands out round its digits") << quint64(6000000022) << 1 << "2.14";
    QTest::newRow("a stack in a bordered box on a plate's lower edge, no wide ground under it")
        << quint64(6000000005) << 9 << "9.74";
    QTest::newRow("a stack in a tight box under the plate, no wide ground beside it") << quint64(6000000012) << 2
                                                                                       << "4443";
    QTest::newRow("a stack in a box a pixel or two round its digits, whose ground smoothing parts")
        << quint64(6000000173) << 1 << "816";
    QTest::newRow("a stack in a bordered box a pixel round its digits, parted by their faint edges")
        << quint64(6000000441) << 1 << "22.70";
    QTest::newRow("a stack in a pill whose ground the digits' halo parts") << quint64(6000000042) << 1 << "100,18";
    QTest::newRow("a stack in a tight box of which the windows find two digits") << quint64(6000000010) << 4 << "5,05";
    QTest::newRow("a stack whose tight box stands out as one wide piece, the digits unfound") << quint64(6000000012)
                                                                                             << 7 << "2773";
    // The two rows come from different seats of one table, one with three digits and one with two,
    // so the box must be recognised even with few holes in it.
    QTest::newRow("a stack whose box stands out whole on wide ground, its digits holes in it") << quint64(6000000107)
                                                                                               << 5 << "220";
    QTest::newRow("a two-digit stack whose box stands out whole on wide ground") << quint64(6000000107) << 2 << "32";
    QTest::newRow("a stack in a bordered box that stands out as one wide piece") << quint64(6000000092) << 1
                                                                                  << "3.56K";
    QTest::newRow("a chip and a small bet close beside it read as one word") << quint64(5000000050) << 8 << "3";
    QTest::newRow("a name whose halves differ in colour across its underscore") << quint64(5000000475) << 1
                                                                                << "JJ_rosa";
    QTest::newRow("a stack that fills much of a glossy plate's lit half") << quint64(5000000157) << 1 << "3,889.89";
    QTest::newRow("a two-digit stack on a glossy plate's lit half") << quint64(5000000076) << 2 << "98";
    QTest::newRow("a short stack of touching letters on a glossy plate's lit half") << quint64(5000000280) << 2 << "59.8K";
    // At two of the three sizes the underscore reads as a gap, so a plain vote would lose it. The
    // name is expected with its underscore all the same.
    QTest::newRow("an underscore read at one size, a gap at the two others") << quint64(5000000102) << 1 << "x_Ronin";
    QTest::newRow("a short first word whose underscore one size reads") << quint64(4000000312) << 1 << "DJ_Bluff";
    QTest::newRow("a thin letter in the outline that the ground makes round a name") << quint64(5000000146) << 1
                                                                                       << "Sharkviking";
    QTest::newRow("small letters in the ground's outline beside an underscore") << quint64(5000000036) << 3
                                                                                 << "Pro_Fish";
    QTest::newRow("an outlined bet whose outline's rim runs along its top") << quint64(5000000002) << 9 << "1K";
    QTest::newRow("a first capital at the lit end of a plate shaded across, fainter than ink") << quint64(5000000213)
                                                                                                << 1 << "Slow37";
    QTest::newRow("a first serif letter at the lit end of a plate shaded across") << quint64(5000000004) << 3
                                                                                  << "hunter_chip827";
    QTest::newRow("first letters at the lit end of a glossy plate") << quint64(5000000086) << 6 << "vega_Master_65";
    QTest::newRow("the last digits of a bet fainter than ink on the felt") << quint64(5000000170) << 1 << "250.00";
    QTest::newRow("a bet in a tight box, the felt before it as faint as ink") << quint64(6000000164) << 7 << "5000";
    QTest::newRow("a stack in a grey box on a light plate, its point lost in the box's tone") << quint64(6000000029) << 5
                                                                                             << "6.14";
    // Here the error is a mark too many: a point between the digits would turn $355 into an amount
    // with cents.
    QTest::newRow("a stack in a bordered box, a point read between its digits") << quint64(6000000193) << 3 << "$355";
    QTest::newRow("a stack in a tight box, unread against the plate's tone") << quint64(6000000038) << 2 << "705.49";
    QTest::newRow("a stack whose dark shadow reaches past its first digit") << quint64(5000000262) << 7 << "194";
    QTest::newRow("an outlined first letter with a faint rim outside its outline") << quint64(5000000356) << 7
                                                                                    << "x_river";
    QTest::newRow("a faint piece taller than the letters before a name") << quint64(1000455) << 4 << "Tigerbluff63";
    // Three amounts and two words share this line, and the expected text covers all of it, so one
    // ring left among the zeros fails the row.
    QTest::newRow("dotted zeros read as rings after a digit") << quint64(5000000073) << 0 << "Blinds 25/50 Ante 5";
    QTest::newRow("a dotted zero read as Q before a separator") << quint64(5000000190) << 0 << "0.05/0.10 Ante";
    QTest::newRow("a bet's dotted zero read as a ring") << quint64(4000000315) << 3 << "0.20";
    QTest::newRow("zeros marked with a bar half their height") << quint64(2000003071) << 1 << "4,000";
    QTest::newRow("a monospaced underscore short of its letters, found at half size") << quint64(5000000088) << 5
                                                                                       << "x_life";
    QTest::newRow("a faint underscore short of the small letters beside it") << quint64(5000000012) << 4
                                                                              << "o_river";
    QTest::newRow("a monospaced underscore in a gap wider than its letters") << quint64(5000000167) << 5
                                                                              << "x_river";
    QTest::newRow("a monospaced underscore in a gap wider than small letters") << quint64(4000000144) << 1
                                                                                << "o_river";
    QTest::newRow("monospaced digits whose round feet reach into the middle of a narrow gap") << quint64(5000000134)
                                                                                               << 7 << "5389";
    QTest::newRow("monospaced digits after a point whose feet reach into the gaps") << quint64(5000000248) << 9
                                                                                    << "$29.680";
    QTest::newRow("digits after a comma whose feet reach into the gaps") << quint64(5000000035) << 3 << "225,698";
    QTest::newRow("a name parted after its underscore read as a point") << quint64(5000000252) << 3
                                                                         << "Gamble_otter71";
    QTest::newRow("a name parted after its underscore read with a point") << quint64(4000000055) << 6 << "Kat_zed";
    QTest::newRow("a name parted after its underscore read with a point over the next digit") << quint64(5000000168)
                                                                                              << 3 << "TigerJoe_1890";
    // The chip may add neither its letter nor the point to the bet, and the bet itself must keep
    // both digits.
    QTest::newRow("a bet beside a chip read as a letter and a point") << quint64(1000252) << 9 << "60";
    QTest::newRow("a first letter wide by its shape, set tight before narrow ones") << quint64(2000003104) << 1
                                                                                     << "mrvega";
    QTest::newRow("digits after a monospaced point in a box, close beside the digits before it") << quint64(6000000330)
                                                                                                 << 2 << "104.12";
    // The last digit falls apart into an upper and a lower piece. Taken separately they could pass
    // for two small marks or for dirt, so they have to be joined again before the name is
    // complete.
    QTest::newRow("a shadowed last digit in two pieces, one over the other") << quint64(4000000189) << 2
                                                                             << "Sharp375";
    QTest::newRow("a shadowed last digit in two pieces, found at half size") << quint64(4000000195) << 4
                                                                             << "card_big35";
    QTest::newRow("a wide capital before narrow letters") << quint64(4000000213) << 7 << "Nit";
    QTest::newRow("a wide first letter before an underscore") << quint64(4000000192) << 1 << "mr_vega";
    QTest::newRow("a first letter whose shadow fills its hole") << quint64(4000000385) << 3 << "Donk503";
    QTest::newRow("a round first letter whose shadow fills its hole, in a tight box") << quint64(6000000398) << 3
                                                                                       << "Otter";
    // Digits that touch their box share ink with its edge. Removing the edge must not take the
    // tops or feet of the digits with it, and leaving it joins them into one wide shape.
    QTest::newRow("a stack whose digits touch its tight box's top") << quint64(6000000129) << 3 << "1,367";
    QTest::newRow("a stack whose digits touch its bordered box's top and foot") << quint64(6000000477) << 2 << "81,75";
    QTest::newRow("a shortened stack whose digits touch its box's foot") << quint64(6000000225) << 5 << "4.93K";
    QTest::newRow("a short stack whose digits blend into its box's edge") << quint64(6000000212) << 2 << "378";
    // Both marks read alike, so their places decide: the mark before three digits and another mark
    // groups the thousands, and the one before the last two digits starts the cents.
    QTest::newRow("a thousands point and a decimal comma read alike") << quint64(6000000008) << 5 << "1.416,18";
    // A mark after the last digit separates nothing, so it belongs to the box and not to the
    // number. The next row has the same with the box's side.
    QTest::newRow("a box's corner read as a comma after a stack") << quint64(6000000087) << 1 << "1.993";
    QTest::newRow("a box's side read as a comma after a short stack") << quint64(6000000242) << 4 << "4093";
    // Losing a leading digit leaves a number that still looks right, such as "1.56" for "41.56",
    // so nothing in the text itself would show the error. The rows after it repeat this for other
    // boxes and amounts.
    QTest::newRow("a stack in a close box whose first digits the line lost") << quint64(6000000034) << 1 << "41.56";
    QTest::newRow("a shortened stack in a close box whose first digit the line lost") << quint64(6000000071) << 2
                                                                                      << "2.18K";
    QTest::newRow("a bet in a close box whose first digit the line lost") << quint64(6000000273) << 4 << "4.000";
    QTest::newRow("a stack in a close box whose first digit the line lost, its ground in the crop's own colours")
        << quint64(6000000050) << 1 << "11351";
    QTest::newRow("a stack in a bordered close box whose first digit the line lost") << quint64(6000000424) << 1
                                                                                    << "3,019";
    QTest::newRow("a typewriter 1 whose flag falls far to the left") << quint64(6000000101) << 4 << "21.21";
    QTest::newRow("a bold 1 whose flag falls down to its middle") << quint64(6000000184) << 1 << "$52.31";
    QTest::newRow("a shadowed 4 whose bar and slant are left grey") << quint64(6000000010) << 1 << "14,14";
    QTest::newRow("a 4 among letters whose box the recogniser set over the letter before") << quint64(2000000018)
                                                                                             << 1 << "mr4tilt";
    QTest::newRow("a euro sign with long bars before a shortened stack") << quint64(5000000277) << 8 << "€43.2K";
    QTest::newRow("a pound sign on its flat foot") << quint64(1000461) << 2 << "£41,25";
    QTest::newRow("a pound sign whose thin foot is grey") << quint64(1000066) << 6 << "£782";
    // Digits and ground are nearly the same grey here, so contrast taken from lightness alone
    // finds almost nothing. The last four rows need the colour itself to be looked at.
    QTest::newRow("a stack in a close box that differs from the box in hue, hardly in lightness")
        << quint64(6000000023) << 1 << "12.358";
    QTest::newRow("a short stack in a bordered close box that differs from the box in hue, hardly in lightness")
        << quint64(6000000319) << 3 << "6.77";
    QTest::newRow("a stack on its plate that differs from the plate in hue, hardly in lightness")
        << quint64(6000000208) << 1 << "59.85";
    QTest::newRow("a monospaced stack on its plate that differs from it in hue alone, its digits far apart")
        << quint64(6000000222) << 6 << "236514";
}

void TestOcr::readsRenderedTables()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, text);
    const QStringList read = renderedTexts(seed, seat);
    // contains() compares whole tokens, so an expected "3" isn't met by "3.00". Other tokens on
    // the seat don't matter, and on a failure the message lists all of them.
    QVERIFY2(read.contains(text), qPrintable(read.join(QStringLiteral(" | "))));
}

void TestOcr::choosesRenderedSeatAmounts_data()
{
    // Seats of rendered tables whose amounts were read right but taken for the
    // wrong field: a table's seed, the seat, its stack and its bet ("" for none).
    // A null stack is not compared: the row is about a bet beside a stack that
    // goes unread, whose reading is no matter of the choice.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("stack");
    QTest::addColumn<QString>("bet");
    QTest::newRow("a stack over the name, a bet under the plate") << quint64(1000019) << 4 << "2,707" << "2,000";
    QTest::newRow("a bet read with a chip as a word before it") << quint64(1000014) << 2 << "1,191.89" << "350.00";
    QTest::newRow("a chip read as an unsure digit beside a bet") << quint64(1000210) << 2 << "295" << "40";
    QTest::newRow("a chip read as a sign and a digit before a bet") << quint64(1000146) << 3 << "2.73" << "0.15";
    QTest::newRow("a face-up card's pips read as digits over a bet") << quint64(2000000014) << 1 << "2,499" << "350";
    // An empty bet is a real expectation: the rank on the card is a number above the plate, where
    // a bet may lie, and the parser has to leave it out.
    QTest::newRow("a face-up card's rank over a seat without a bet") << quint64(2000000039) << 1 << "218K" << "";
    QTest::newRow("a chip's stripe inside its rings beside a bet") << quint64(1000065) << 1 << "$0.76" << "$0.40";
    QTest::newRow("a stack over its name as far apart as a name over its stack") << quint64(4000000124) << 7 << "5255"
                                                                                   << "2400";
    QTest::newRow("a bet right over the stack, the name unread") << quint64(4000000109) << 2 << "177.98" << "2.00";
    QTest::newRow("two face-up cards' ranks, an edge between them, over a seat without a bet") << quint64(12) << 1
                                                                                               << "2,34" << "";
    QTest::newRow("a face-up card's rank over its suit, over a seat without a bet") << quint64(146) << 1 << "94" << "";
    QTest::newRow("a card's rank in the part of its face left in view, over a seat without a bet") << quint64(108) << 1
                                                                                                    << "368" << "";
    QTest::newRow("two face-up cards' ranks in the cards' outline, over a seat without a bet") << quint64(1000359) << 1
                                                                                                << "623" << "";
    QTest::newRow("two face-up cards' ranks over the cards' edges, each along one rank") << quint64(162) << 1 << "3,795"
                                                                                         << "150";
    QTest::newRow("a face-up card's suits on its white face, over a seat without a bet") << quint64(2000000006) << 1
                                                                                         << "52" << "";
    QTest::newRow("a face-up card's rank on the cards' white face, over a seat without a bet") << quint64(2000000062)
                                                                                               << 1 << "40.1K" << "";
    QTest::newRow("a face-up card's suit on its white face over a bet") << quint64(2000000052) << 3 << "49.79"
                                                                        << "8.50";
    // Both amounts are expected with a comma although the bet's mark is read as a point. Further
    // down the same is asked of a stack, so the correction has to work in both directions.
    QTest::newRow("a small bet's comma read as a point") << quint64(5000000229) << 2 << "33,46" << "1,50";
    QTest::newRow("a neighbour's bet cut by the area's side") << quint64(5000000050) << 6 << "109" << "";
    QTest::newRow("a stack's comma read as a point beside a bet's") << quint64(4000000244) << 7 << "$79,05" << "$0,50";
    QTest::newRow("a chip read as a digit of its own before a one-digit bet") << quint64(4000000465) << 3 << "171"
                                                                              << "3";
    // QString() is null and switches off the stack comparison, while "" is empty but not null and
    // demands that there is no stack. The two must not be exchanged when rows are added.
    QTest::newRow("a bet beside the plate, the stack in its box unread") << quint64(6000000072) << 1 << QString()
                                                                          << "200";
    QTest::newRow("a bet far under the plate, the stack in its box unread") << quint64(6000000023) << 1 << QString()
                                                                             << "200";
    QTest::newRow("a bet beside a plate whose stack on a tab goes unread") << quint64(5000000452) << 2 << QString()
                                                                            << "0,25";
    QTest::newRow("an outlined label over face-up cards, read as a name") << quint64(1000202) << 1 << "9.03" << "0.30";
    QTest::newRow("a box's side read as a digit beside the stack in it") << quint64(6000000387) << 4 << "55,609.54"
                                                                      << "";
    QTest::newRow("a chip read as a digit beside the one bet, the stack unread") << quint64(6000000039) << 7
                                                                                 << QString() << "125";
    QTest::newRow("a name's last digits read apart from its letters") << quint64(6000000466) << 4 << "$15,366.00"
                                                                      << "";
    QTest::newRow("a stack read with a letter between the name and a bet far under the plate")
        << quint64(6000000454) << 4 << QString() << "0.25";
    // Without a name there is no fixed point to measure from, so the two amounts have to be told
    // apart by their own places: the one on the plate is the stack, the one under it the bet.
    QTest::newRow("the plate's amount over the stack's band, a bet under the plate, the name unread")
        << quint64(5000000334) << 6 << "3.44K" << "600";
    QTest::newRow("the one amount between the bands, in the area's middle, the name unread") << quint64(4000000189)
                                                                                              << 3 << "6.31" << "";
    // Three amounts compete for two fields here. The nearer one, beside the plate, has to win over
    // the one above the cards, which belongs to another seat.
    QTest::newRow("a bet beside the plate, a neighbour's bet over the cards") << quint64(4000000116) << 1 << "£31"
                                                                              << "£6";
    QTest::newRow("a bet beside the plate in a wide area, a neighbour's bet over the cards")
        << quint64(5000000811) << 1 << "232531.27" << "2000.00";
    QTest::newRow("a bet beside the plate, a neighbour's bet's cents in the area's corner")
        << quint64(167) << 1 << "33,195.89" << "800.00";
    QTest::newRow("a label read as letters between a bet over it and the plate") << quint64(4000000017) << 2 << "4124"
                                                                                 << "425";
    // The counterpart of the first row, now without a name: the upper amount is the stack and the
    // lower one the bet.
    QTest::newRow("a stack over a bet under the plate, the name unread") << quint64(6000000712) << 3 << "13,192.17"
                                                                         << "400.00";
    QTest::newRow("a stack in the name's band over a bet under the plate, the name unread") << quint64(4000000675)
                                                                                            << 5 << "€41,789"
                                                                                            << "€8,500";
}

void TestOcr::choosesRenderedSeatAmounts()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, stack);
    QFETCH(QString, bet);
    const PlayerHypothesis chosen = renderedSeatChoice(seed, seat);
    // Only a null text skips the check. An empty one is compared and matches an absent stack,
    // because QString treats null and empty as equal.
    if (!stack.isNull())
        QCOMPARE(chosen.stack.value_or(QString()), stack);
    QCOMPARE(chosen.bet.value_or(QString()), bet);
}

void TestOcr::choosesRenderedSeatNames_data()
{
    // Seats of rendered tables whose name was read right but another text was
    // taken for it: a table's seed, the seat and its name.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("name");
    // Letters over the name look like a name themselves, and here they are an amount badly read.
    // Neither being letters nor standing higher may decide the choice on its own.
    QTest::newRow("a stack read as unsure letters over the name") << quint64(5000000222) << 1 << "J4kaiser";
    QTest::newRow("an action label read as an unsure word over the plate") << quint64(4000000066) << 2 << "AA_Ronin";
    QTest::newRow("a stack read with a letter for its currency sign over the name") << quint64(5000000123) << 1
                                                                                   << "hero469";
    QTest::newRow("a label's part read as letters running into the stack's box") << quint64(4000000344) << 1
                                                                                << "Bear";
    QTest::newRow("the end of an action label read alone over the plate") << quint64(5000000230) << 1 << "joe";
    QTest::newRow("a name lifted over the band by a boxed stack left unread") << quint64(6000000107) << 1
                                                                             << "hero_739";
    // The same seat is checked for its stack and bet in choosesRenderedSeatAmounts_data(), so a
    // change that helps one of the fields at the cost of the other shows up.
    QTest::newRow("a label read as letters between a bet over it and the plate") << quint64(4000000017) << 2
                                                                                 << "Zed_Stack1642";
}

void TestOcr::choosesRenderedSeatNames()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, name);
    // An absent name counts as an empty text, so a seat for which none is chosen fails with a
    // readable comparison.
    QCOMPARE(renderedSeatChoice(seed, seat).name.value_or(QString()), name);
}

void TestOcr::takesNoBetTheAreaCuts_data()
{
    // Seats of rendered tables, read with the whole table, into whose area
    // reaches an amount or a chip from beyond it (a neighbour's bet, the
    // pot's line), cut by the area's side: a table's seed, the seat and its
    // bet ("" for none).
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("bet");
    QTest::newRow("a neighbour's bet that the area's side cuts") << quint64(5000000251) << 6 << "";
    QTest::newRow("a neighbour's bet that the area's foot cuts") << quint64(1000392) << 8 << "";
    QTest::newRow("a neighbour's short bet that the area's side cuts") << quint64(4000000323) << 6 << "";
    QTest::newRow("a neighbour's bet with a point, cut by the area's side") << quint64(63) << 5 << "";
    QTest::newRow("a neighbour's amount cut by the area's top corner") << quint64(2000000012) << 4 << "";
    QTest::newRow("a chip cut by the area's foot, read as a digit") << quint64(2000000140) << 3 << "";
}

void TestOcr::takesNoBetTheAreaCuts()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, bet);
    // Goes through the whole table instead of a single crop, so that the reading has what lies
    // beyond the seat's area as well. With the crop alone, an amount cut by its side looks like
    // any other short number.
    QCOMPARE(seatReadWithTheTable(seed, seat).bet.value_or(QString()), bet);
}

void TestOcr::takesNoNameTheAreaCuts_data()
{
    // Seats of rendered tables, read with the whole table, into whose area
    // reaches a neighbour's name over its own amount, cut by the area's side:
    // a table's seed, the seat and its name.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("name");
    // The expected name is the word "stack" itself, a player's name and not a field.
    QTest::newRow("a neighbour's name and bet that the area's top cuts, over a bet") << quint64(2000000122) << 1
                                                                                   << "stack";
}

void TestOcr::takesNoNameTheAreaCuts()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, name);
    QCOMPARE(seatReadWithTheTable(seed, seat).name.value_or(QString()), name);
}

void TestOcr::readsNoPictureAsText_data()
{
    // Seats of rendered tables with a picture beside a bet that reads as a
    // digit when taken for text, or another shape read as text: a seed, the
    // seat and that phantom reading.
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("phantom");
    QTest::newRow("a chip's stripe beside a bet") << quint64(9182) << 4 << "2";
    QTest::newRow("a chip's stripe beside a small bet") << quint64(9227) << 4 << "2";
    QTest::newRow("a chip's edge beside a bet") << quint64(5093) << 3 << "9";
    QTest::newRow("the table's rail cut by the crop's edge") << quint64(40031) << 7 << "4";
    QTest::newRow("a wedge between the rail and a plate") << quint64(50146) << 3 << "4";
    QTest::newRow("a card's rank edged by the card's border") << quint64(4000000441) << 1 << "2";
    QTest::newRow("a digit of a neighbour's text cut by the crop's side") << quint64(5000000154) << 8 << "4";
    // Outlined letters: the outline, of the other polarity, read as a second text.
    QTest::newRow("an outlined action label's edge") << quint64(1000007) << 5 << "Seng";
    QTest::newRow("an outlined name's edge") << quint64(1000024) << 7 << "Wae";
    QTest::newRow("a short picture's parts grown by fainter ink beside them") << quint64(5000000222) << 4 << "OK";
}

void TestOcr::readsNoPictureAsText()
{
    QFETCH(quint64, seed);
    QFETCH(int, seat);
    QFETCH(QString, phantom);
    const QStringList read = renderedTexts(seed, seat);
    // The reverse of readsRenderedTables(): the given token must be missing. It is compared whole,
    // so the same digit inside a longer amount is allowed.
    QVERIFY2(!read.contains(phantom), qPrintable(read.join(QStringLiteral(" | "))));
}

void TestOcr::readsDigitsBetweenLetters_data()
{
    // Names with a digit between letters, each in a face and size that once
    // read it otherwise: the letter after the digit taken for the digit's
    // second reading and dropped ("Ace4ife"), or turned into a digit
    // ("ko41s", "O25sam").
    QTest::addColumn<QString>("family");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<QString>("text");
    // An l after a digit looks like a second reading of a stroke of that digit. The expected text
    // needs both characters, the 4 and the l.
    QTest::newRow("an l beside a 4") << "Liberation Sans" << 15 << "Ace4life";
    QTest::newRow("a 4 before an l after capitals, serif") << "Liberation Serif" << 15 << "JJ4life";
    QTest::newRow("an l beside a 4 after capitals") << "Roboto" << 13 << "JJ4life";
    QTest::newRow("an l beside a 1") << "Carlito" << 15 << "x1life";
    QTest::newRow("an l beside a 4 before a letter") << "Carlito" << 17 << "ko4ls";
    QTest::newRow("a z before a 5") << "Open Sans" << 13 << "Oz5sam";
}

void TestOcr::readsDigitsBetweenLetters()
{
    QFETCH(QString, family);
    QFETCH(int, pixels);
    QFETCH(QString, text);
    const QImage image = samples::renderLines({text}, samples::font(family, pixels, false), samples::palettes()[0], 12);
    QStringList read;
    for (const OCRToken &token : VisionOCRService::recognizeTokens(image))
        read << token.text;
    QVERIFY2(read.contains(text), qPrintable(read.join(QStringLiteral(" | "))));
}

void TestOcr::tokensCarryTheirOwnBoxes_data()
{
    QTest::addColumn<int>("scale");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("shrink");

    // The shrink factor isn't the scale itself: in these rows it is the largest power of two not
    // above it, so a scale of 3 gives 2 and a scale of 5 gives 4.
    QTest::newRow("as drawn") << 1 << QPoint(0, 0) << 1;
    // Text as a wide display draws it is found on a smaller copy of the crop;
    // odd offsets put the texts between the copy's pixels.
    QTest::newRow("twice as large") << 2 << QPoint(3, 5) << 2;
    QTest::newRow("three times as large") << 3 << QPoint(7, 1) << 2;
    QTest::newRow("five times as large") << 5 << QPoint(1, 3) << 4;
}

void TestOcr::tokensCarryTheirOwnBoxes()
{
    QFETCH(int, scale);
    QFETCH(QPoint, offset);
    QFETCH(int, shrink);
    // A name at the top-left and an amount at the bottom-right of a seat-like
    // region, light on dark as many clients draw them.
    struct Drawn {
        QImage image;
        QRectF nameInk, amountInk;
    };
    // Draws the same two texts at any size, so the test can set an enlarged crop against the one
    // as first drawn. The font grows with the image, and the offset shifts the texts without
    // changing them.
    const auto draw = [](int scale, QPoint offset) {
        Drawn drawn{QImage(QSize(400, 80) * scale + QSize(offset.x(), offset.y()), QImage::Format_RGB32), {}, {}};
        drawn.image.fill(QColor(28, 30, 36));
        QPainter painter(&drawn.image);
        const QFont f = samples::font("DejaVu Sans", 15 * scale, false);
        painter.setFont(f);
        painter.setPen(QColor(238, 238, 238));
        const QFontMetrics metrics(f);
        // drawText() places the baseline, so the ascent is added to bring the top of the font to
        // the wanted height.
        const QPoint namePos = QPoint(8, 6) * scale + offset + QPoint(0, metrics.ascent());
        const QPoint amountPos = QPoint(300, 48) * scale + offset + QPoint(0, metrics.ascent());
        painter.drawText(namePos, QStringLiteral("Alice_7"));
        painter.drawText(amountPos, QStringLiteral("1,250"));
        // The tight bounds are measured from a baseline at the origin, so they are moved to where
        // the text was drawn. That gives the box of the ink alone, not the larger box of the
        // font's line.
        drawn.nameInk = metrics.tightBoundingRect(QStringLiteral("Alice_7")).translated(namePos);
        drawn.amountInk = metrics.tightBoundingRect(QStringLiteral("1,250")).translated(amountPos);
        return drawn;
    };
    const Drawn drawn = draw(scale, offset);
    const QSize size = drawn.image.size();

    // The recogniser gets the lines at the size it reads best whatever the
    // crop's size (down to the least scale), whichever copy they were found on.
    const TextImagePreprocessor::Prepared prepared = TextImagePreprocessor::prepare(drawn.image);
    const TextImagePreprocessor::Prepared asDrawn = TextImagePreprocessor::prepare(draw(1, QPoint()).image);
    QCOMPARE(prepared.shrink, shrink);
    QCOMPARE(prepared.lines.size(), asDrawn.lines.size());
    for (std::size_t l = 0; l < prepared.lines.size(); ++l) {
        // A line drawn k times as large needs 1/k of the scale to reach the recogniser at the same
        // height: one that needs 1.5 as drawn needs 0.5 at three times the size. The minimum scale
        // then puts a floor under it.
        const double expected = std::max(asDrawn.lines[l].scale / scale, TextImagePreprocessor::Settings{}.minScale);
        QVERIFY2(std::abs(prepared.lines[l].scale / expected - 1) < 0.1,
                 qPrintable(QString::number(prepared.lines[l].scale)));
    }

    const std::vector<OCRToken> tokens = VisionOCRService::recognizeTokens(drawn.image);
    // The checks below index the tokens directly, so their number must be right first. They also
    // fix the order: the name at the top left comes before the amount at the bottom right.
    QCOMPARE(tokens.size(), std::size_t(2));
    QCOMPARE(tokens[0].text, QStringLiteral("Alice_7"));
    QCOMPARE(tokens[1].text, QStringLiteral("1,250"));
    // The tolerance grows with the drawing: 4 pixels as drawn and 20 at five times the size. A box
    // found on the smaller copy but not scaled back to the crop would miss by far more.
    QVERIFY2(near(toPixels(tokens[0].box, size), drawn.nameInk, 4 * scale), "name box");
    QVERIFY2(near(toPixels(tokens[1].box, size), drawn.amountInk, 4 * scale), "amount box");
    for (const OCRToken &token : tokens)
        QVERIFY(token.confidence > 0.5f && token.confidence <= 1.0f);
}

void TestOcr::componentsMatchOpenCVStatistics_data()
{
    QTest::addColumn<cv::Mat>("binary");
    QTest::addColumn<int>("connectivity");

    // The noise holds 0 and 1, and the factor makes it a mask of 0 and 255. Its many tiny pieces
    // touch at corners, so the results for 4 and 8 neighbours differ widely.
    const cv::Mat noise = noiseImage(2) * 255;
    // Pieces that reach every edge, runs that end at a row's last column, a
    // piece whose widest row is not its first.
    cv::Mat edges(20, 30, CV_8UC1, cv::Scalar(0));
    edges.row(0).setTo(255);
    edges.col(29).setTo(255);
    edges(cv::Rect(0, 12, 6, 8)).setTo(255);
    cv::circle(edges, cv::Point(14, 10), 5, cv::Scalar(255), cv::FILLED);
    cv::Mat text(40, 160, CV_8UC1, cv::Scalar(0));
    cv::putText(text, "Ace_Hunter 1,234", cv::Point(2, 28), cv::FONT_HERSHEY_SIMPLEX, 0.8, cv::Scalar(255), 2);

    for (const int connectivity : {4, 8}) {
        QTest::addRow("noise, %d-connected", connectivity) << noise << connectivity;
        QTest::addRow("edges, %d-connected", connectivity) << edges << connectivity;
        QTest::addRow("text, %d-connected", connectivity) << text << connectivity;
    }
    QTest::newRow("all foreground") << cv::Mat(9, 7, CV_8UC1, cv::Scalar(255)) << 8;
    // With nothing in the foreground the count is 1, the background alone, so the loop over the
    // components has no round to run.
    QTest::newRow("all background") << cv::Mat(9, 7, CV_8UC1, cv::Scalar(0)) << 8;
}

void TestOcr::componentsMatchOpenCVStatistics()
{
    QFETCH(cv::Mat, binary);
    QFETCH(int, connectivity);
    cv::Mat labels, expectedLabels, stats, centroids;
    const std::vector<ConnectedComponents::Component> components =
        ConnectedComponents::label(binary, labels, connectivity);
    const int count = cv::connectedComponentsWithStats(binary, expectedLabels, stats, centroids, connectivity, CV_32S);
    QCOMPARE(int(components.size()), count);
    // The label images must agree pixel by pixel, so the order in which components are numbered
    // has to be OpenCV's too, not just the shapes. Both images must be of 32-bit integers, or the
    // comparison itself fails.
    QCOMPARE(cv::countNonZero(labels != expectedLabels), 0);
    // Starts at 1 because label 0 is the background, whose box and area are not compared.
    for (int label = 1; label < count; ++label) {
        const cv::Rect expected(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
                                stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        QCOMPARE(components[std::size_t(label)].box, expected);
        QCOMPARE(components[std::size_t(label)].area, stats.at<int>(label, cv::CC_STAT_AREA));
    }
}

void TestOcr::medianContrastMatchesOpenCVMedian_data()
{
    QTest::addColumn<cv::Mat>("grey");
    QTest::addColumn<int>("window");

    const cv::Mat noise = noiseImage(256);
    cv::Mat smooth;
    cv::GaussianBlur(noise, smooth, cv::Size(7, 7), 0);
    // Medians among the darkest levels, whose counts start at zero.
    cv::Mat dark = noise / 8;
    cv::putText(dark, "4,096", cv::Point(1, 25), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(70), 1, cv::LINE_AA);
    // Anti-aliased text of both inks on a ramp: many pixels lie near the
    // contrast from their median, where the coarse counts do not decide.
    cv::Mat text(40, 160, CV_8UC1);
    // The ramp climbs from 60 to 139 across the 160 columns, so the median changes along the text.
    // The light name and the black amount then give pixels for both masks.
    for (int x = 0; x < text.cols; ++x)
        text.col(x).setTo(60 + x / 2);
    cv::putText(text, "Ace_Hunter", cv::Point(2, 18), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(250), 1, cv::LINE_AA);
    cv::putText(text, "1,234", cv::Point(2, 36), cv::FONT_HERSHEY_SIMPLEX, 0.6, cv::Scalar(0), 1, cv::LINE_AA);

    // A median window must be odd, so that it has a pixel in its middle. The larger one is wider
    // than the noise image is high.
    for (const int window : {21, 45}) {
        QTest::addRow("noise, window %d", window) << noise << window;
        QTest::addRow("smooth, window %d", window) << smooth << window;
        QTest::addRow("dark, window %d", window) << dark << window;
        QTest::addRow("text, window %d", window) << text << window;
        // Windows far larger than the image repeat its edges many times.
        QTest::addRow("narrow, window %d", window) << text(cv::Rect(30, 3, 7, 30)).clone() << window;
    }
}

void TestOcr::medianContrastMatchesOpenCVMedian()
{
    QFETCH(cv::Mat, grey);
    QFETCH(int, window);
    // The contrast comes from the preprocessor's own settings, so the comparison keeps testing the
    // value in use when the setting changes.
    const int contrast = TextImagePreprocessor::Settings().minContrast;
    cv::Mat median, above, below;
    cv::medianBlur(grey, median, window);
    // Subtraction of bytes stops at zero, so each image holds one direction only. A pixel of 100
    // under a median of 130 gives 0 in above and 30 in below; the pixel can't be lighter and
    // darker at once.
    cv::subtract(grey, median, above);
    cv::subtract(median, grey, below);
    const MedianContrast found = MedianContrast::of(grey, window, contrast);
    // Both sides are masks of 0 and 255, so counting the unequal pixels gives the number of wrong
    // decisions. A difference of exactly the contrast belongs to the mask.
    QCOMPARE(cv::countNonZero(found.lighter != (above >= contrast)), 0);
    QCOMPARE(cv::countNonZero(found.darker != (below >= contrast)), 0);
}

void TestOcr::rectanglesComeBackLeftToRightAtMostFive()
{
    // Seven cards, drawn in a shuffled order.
    std::vector<QRect> cards;
    // Card i starts at 12 + 88 * i and is 70 wide, which leaves gaps of 18 pixels. The last one
    // ends at 610, inside the 640 of the image, and the tops step through three heights, so the
    // cards form no straight row.
    for (int i : {4, 0, 6, 2, 5, 1, 3})
        cards.push_back(QRect(12 + i * 88, 40 + (i % 3) * 10, 70, 100));
    const QImage image = cardsImage(cards);
    const std::vector<Rect> found = VisionOCRService::detectRectangles(image);
    // Seven cards are there to be found and five come back, which shows the limit at work. Which
    // five they are is left open; below they only have to be in order and real.
    QCOMPARE(found.size(), std::size_t(5));
    for (std::size_t i = 1; i < found.size(); ++i)
        QVERIFY(found[i - 1].minX() <= found[i].minX());
    for (const Rect &r : found) {
        const QRectF pixels = toPixels(r, image.size());
        QVERIFY2(std::any_of(cards.begin(), cards.end(), [&](const QRect &card) { return near(pixels, card, 3); }),
                 "every rectangle is one of the drawn cards");
    }
}

void TestOcr::rectanglesFollowTheDrawnCards()
{
    // From left to right the cards start at 40, 220 and 400 but have their tops at 50, 40 and 30.
    // Sorting by the top edge, or keeping the drawing order, would give another sequence than the
    // one checked below.
    const std::vector<QRect> cards{QRect(400, 30, 80, 112), QRect(40, 50, 80, 112), QRect(220, 40, 80, 112)};
    const QImage image = cardsImage(cards);
    const std::vector<Rect> found = VisionOCRService::detectRectangles(image);
    QCOMPARE(found.size(), std::size_t(3));
    QVERIFY(near(toPixels(found[0], image.size()), cards[1], 3));
    QVERIFY(near(toPixels(found[1], image.size()), cards[2], 3));
    QVERIFY(near(toPixels(found[2], image.size()), cards[0], 3));

    QVERIFY(VisionOCRService::detectRectangles(cardsImage({})).empty());
}

void TestOcr::rectangleFilters_data()
{
    QTest::addColumn<QPolygon>("shape");
    QTest::addColumn<bool>("found");
    // Image 640 × 200: the short side is 200, so the smallest side allowed is 20 px.
    QTest::newRow("card") << QPolygon(QRect(100, 40, 70, 100)) << true;
    QTest::newRow("square") << QPolygon(QRect(100, 40, 100, 100)) << true;
    QTest::newRow("lying card") << QPolygon(QRect(100, 40, 140, 100)) << true;
    // 45 by 150 is an aspect of 0.3. The short side of 45 pixels is well above the smallest size,
    // so it is the shape alone that is refused.
    QTest::newRow("strip, aspect 0.3") << QPolygon(QRect(100, 40, 150, 45)) << false;
    QTest::newRow("too small") << QPolygon(QRect(100, 40, 14, 18)) << false;
    // The right side runs 70 across and 100 up, an angle of 55 degrees with the base, which is 35
    // short of a right angle. The shape has four corners and a fair size, so only its angles rule
    // it out.
    QTest::newRow("corners 35° off square")
        << QPolygon({QPoint(100, 150), QPoint(240, 150), QPoint(170, 50), QPoint(100, 50)}) << false;
    QTest::newRow("triangle") << QPolygon({QPoint(100, 150), QPoint(220, 150), QPoint(160, 40)}) << false;
}

void TestOcr::rectangleFilters()
{
    QFETCH(QPolygon, shape);
    QFETCH(bool, found);
    QImage image(640, 200, QImage::Format_RGB32);
    image.fill(felt);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 1));
    painter.setBrush(QColor(248, 248, 248));
    painter.drawPolygon(shape);
    painter.end();
    const std::vector<Rect> rects = VisionOCRService::detectRectangles(image);
    // For shapes that should be refused the result must be empty. For the others the checks below
    // add that each is found once and not again as an inner or outer edge.
    QCOMPARE(!rects.empty(), found);
    if (found) {
        QCOMPARE(rects.size(), std::size_t(1));
        QVERIFY(near(toPixels(rects[0], image.size()), shape.boundingRect(), 3));
    }
}

void TestOcr::poolRunsAtMostTwoAtOnce()
{
    std::atomic<int> running{0}, peak{0}, done{0};
    std::atomic<int> waitingSeen{0};
    auto item = [&](VisionWorkerContext &) -> Expected<void> {
        // The increment returns the new count in the same atomic step, so two items that start
        // together can't both see the lower number.
        const int now = ++running;
        int previous = peak.load();
        // Raises the peak without a lock. A failed exchange loads the value another thread has
        // stored, and the loop ends once that is at least as high as this item's count.
        while (now > previous && !peak.compare_exchange_weak(previous, now)) {
        }
        // Holds the worker long enough for the items to overlap. If they ended at once, one worker
        // might run all six and the peak would never reach two.
        std::this_thread::sleep_for(60ms);
        waitingSeen = std::max(waitingSeen.load(), VisionQueue::shared().waitingCount());
        --running;
        ++done;
        return {};
    };
    std::vector<std::future<bool>> callers;
    // The launch policy is needed: a deferred call would run inside get(), one after another, and
    // nothing would ever compete for a worker.
    for (int i = 0; i < 6; ++i)
        callers.push_back(std::async(std::launch::async, [&] { return VisionOCRService::performVision(item).hasValue(); }));
    for (auto &caller : callers)
        QVERIFY(caller.get());
    QCOMPARE(done.load(), 6);
    // Equality checks both sides of the limit: never more at once than allowed, and all permitted
    // workers really used.
    QCOMPARE(peak.load(), VisionQueue::maxConcurrentOperations);
    QVERIFY2(waitingSeen.load() >= 1, "more items waited while two ran");
    // Read straight after the callers return, so the queue has to bring its counts up to date
    // before it lets a caller go.
    QCOMPARE(VisionQueue::shared().runningCount(), 0);
    QCOMPARE(VisionQueue::shared().waitingCount(), 0);
}

void TestOcr::readersWaitForAFreeWorker()
{
    // Both workers held behind a gate: a reader must queue, not read on its own thread.
    Gate gate;
    std::atomic<int> held{0};
    auto hold = [&](VisionWorkerContext &) -> Expected<void> {
        ++held;
        gate.wait();
        return {};
    };
    auto first = std::async(std::launch::async, [&] { return VisionOCRService::performVision(hold).hasValue(); });
    auto second = std::async(std::launch::async, [&] { return VisionOCRService::performVision(hold).hasValue(); });
    // Both items must be inside their workers before the reader starts. Otherwise the reader could
    // take a free worker and finish, and the counts below would fail.
    QTRY_COMPARE(held.load(), 2);

    const QImage image = samples::renderLines({"Pot: 80"}, samples::font("DejaVu Sans", 16, false), samples::palettes()[1]);
    auto reader = std::async(std::launch::async, [&] { return VisionOCRService::recognizeString(image, true); });
    // The one waiting item is the reader, since both held items are already running. The time-out
    // after it shows that the reader hasn't finished by some other way.
    QTRY_COMPARE(VisionQueue::shared().waitingCount(), 1);
    QCOMPARE(reader.wait_for(100ms), std::future_status::timeout);
    QCOMPARE(VisionQueue::shared().runningCount(), 2);

    // Opened only after the checks, because this frees the workers. The reader then gets its turn,
    // and its right result shows that waiting in the queue cost it nothing.
    gate.open();
    QVERIFY(first.get());
    QVERIFY(second.get());
    QCOMPARE(reader.get(), std::optional<QString>("80"));
}

void TestOcr::poolPassesErrorsAndRefusesSelfWaits()
{
    const Expected<void> failed = VisionOCRService::performVision(
        [](VisionWorkerContext &) -> Expected<void> { return makeError(QStringLiteral("request failed")); });
    // An error returned by the item reaches the caller with its text unchanged.
    QVERIFY(!failed);
    QCOMPARE(failed.error(), QStringLiteral("request failed"));

    const Expected<void> thrown = VisionOCRService::performVision(
        [](VisionWorkerContext &) -> Expected<void> { throw std::runtime_error("bad image"); });
    // An exception becomes an error as well and keeps its message. It can't simply pass through,
    // because an exception that leaves a thread's function ends the program.
    QVERIFY(!thrown);
    QVERIFY(thrown.error().contains(QStringLiteral("bad image")));

    // A reader inside a work item would wait for a worker it occupies; it is refused.
    std::optional<Expected<void>> inner;
    // Starts with a text, so that an empty optional afterwards proves two things: the inner
    // reading ran, and it gave nothing. The optional around inner does the same for the other
    // call.
    std::optional<QString> innerReading = QStringLiteral("unset");
    const QImage image = samples::renderLines({"42"}, samples::font("DejaVu Sans", 16, false), samples::palettes()[1]);
    const Expected<void> outer = VisionOCRService::performVision([&](VisionWorkerContext &) -> Expected<void> {
        inner = VisionOCRService::performVision([](VisionWorkerContext &) -> Expected<void> { return {}; });
        innerReading = VisionOCRService::recognizeString(image, false);
        return {};
    });
    // The refusal stays with the inner calls: the item carries on and ends well, and the worker is
    // free again.
    QVERIFY(outer);
    QVERIFY(inner && !*inner);
    QCOMPARE(innerReading, std::optional<QString>());
    // The test's own thread isn't a worker, which is why its calls are accepted while those from
    // inside the item are refused.
    QVERIFY(!VisionQueue::isWorkerThread());
}

void TestOcr::workersRunOpenCVSingleThreaded()
{
    // OpenCV's own pool would spread every loop over all cores and keep its
    // threads spinning between loops; on crops this small the two workers do
    // better each on its own.
    int threads = -1;
    QVERIFY(VisionOCRService::performVision([&](VisionWorkerContext &) -> Expected<void> {
        threads = cv::getNumThreads();
        return {};
    }));
    QCOMPARE(threads, 1);
}

void TestOcr::readsGeneratedCropsAccurately()
{
    const std::vector<samples::Sample> all = samples::accuracySamples(12);
    // Makes sure that the rate below rests on enough crops; an empty set would also divide by
    // zero.
    QVERIFY(all.size() >= 30);
    int fields = 0, exact = 0;
    QStringList misses;
    for (const samples::Sample &sample : all) {
        // A seat holds several fields, and each has to turn up as a token of its own. Extra tokens
        // don't count against it. Other crops have one field, which the joined reading must equal
        // in full.
        if (sample.kind == QLatin1String("seat")) {
            QStringList read;
            for (const OCRToken &token : VisionOCRService::recognizeTokens(sample.image))
                read << token.text;
            for (const QString &field : sample.fields) {
                ++fields;
                if (read.contains(field))
                    ++exact;
                else
                    misses << QStringLiteral("%1 read as [%2]").arg(field, read.join(QStringLiteral(" | ")));
            }
        } else {
            ++fields;
            const std::optional<QString> read = VisionOCRService::recognizeString(sample.image, false);
            // An optional without a value is unequal to any text, so a crop that gives no reading
            // counts as a miss.
            if (read == sample.fields.front())
                ++exact;
            else
                misses << QStringLiteral("%1 read as [%2]").arg(sample.fields.front(), read.value_or(QString()));
        }
    }
    // Multiplying by 100.0 first makes this a floating-point division. With 60 fields, 57 exact
    // ones give 95.0 and pass, while 56 give about 93.3 and fail.
    const double rate = 100.0 * exact / fields;
    qInfo("OCR exact-read rate: %d of %d fields (%.1f %%) in %zu crops", exact, fields, rate, all.size());
    // The misses are listed before the verdict, so they are printed when the rate is too low as
    // well as when it is met.
    for (const QString &miss : misses)
        qInfo("  miss: %s", qPrintable(miss));
    QVERIFY2(rate >= 95.0, qPrintable(QStringLiteral("exact-read rate %1 %").arg(rate, 0, 'f', 1)));
}

// Drawing text with QPainter needs Qt's font system and with it a GUI application object, so the
// main function without a GUI won't do here.
QTEST_MAIN(TestOcr)
#include "test_ocr.moc"
