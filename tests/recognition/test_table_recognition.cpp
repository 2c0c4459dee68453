// Live table recognition: the service's card, pot and seat operations over fake
// models, the engine's mapping, the factory, and whole rendered frames.

#include "recognition/cards/StubCardClassifier.h"
#include "recognition/cards/StubCardDetector.h"
#include "recognition/engine/VisionOCREngine.h"
#include "recognition/engine/VisionOCREngineFactory.h"
#include "recognition/engine/VisionOCRService.h"
#include "support/DefaultLayoutTable.h"
#include "support/PokerTableFrame.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace quorvel;
namespace tf = quorvel::tableframe;

namespace {

const OCRThresholds kStart = OCRThresholds::startingValues();

// A classifier with one answer for every card.
class ConstantClassifier final : public CardClassifierProtocol {
public:
    explicit ConstantClassifier(CardClassification answer) : m_answer(std::move(answer)) {}
    CardClassification classify(const QImage &) const override { return m_answer; }

private:
    CardClassification m_answer;
};

// Names a card as tf::FakeClassifier does, but surely only when the crop shows
// the felt above the card (the card's top corner, where its index lies, in
// view), or with sureOnTheCard only when it shows the card. The felt is looked
// for a few rows in: a box's crop rounds outward by a pixel.
class CornerClassifier final : public CardClassifierProtocol {
public:
    explicit CornerClassifier(bool sureOnTheCard) : m_sureOnTheCard(sureOnTheCard) {}
    CardClassification classify(const QImage &image) const override
    {
        CardClassification reading = m_names.classify(image);
        const bool feltInView = image.height() > 2
                                && (image.pixel(image.width() / 2, 2) | 0xff000000) == 0xff164a2c;
        reading.confidence = feltInView != m_sureOnTheCard ? 0.95f : 0.5f;
        return reading;
    }

private:
    tf::FakeClassifier m_names;
    bool m_sureOnTheCard;
};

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

QString dump(const OCRFullResult &reading)
{
    // Names stay absent here, so "(none)" marks them apart from an empty text.
    RecognitionResult asResult = VisionOCREngine::makeResult(reading);
    for (std::size_t i = 0; i < reading.players.size(); ++i) {
        if (!reading.players[i].name)
            asResult.players[i].name = QStringLiteral("(none)");
    }
    return dump(asResult);
}

OCREngineModels frameModels()
{
    return OCREngineModels{std::make_shared<tf::FixedDetector>(tf::seatDetections()),
                           std::make_shared<tf::FixedDetector>(tf::boardDetections()),
                           std::make_shared<tf::FakeClassifier>()};
}

const QImage &tableFrame()
{
    static const QImage frame = tf::render();
    return frame;
}

// The first seat of a rendered table, read with a player-areas model that
// reports these boxes.
OCRFullResult::Player readFirstSeat(const std::vector<DetectedRect> &detections, const OCRThresholds &thresholds,
                                    const QImage &frame = tableFrame())
{
    OCRROIConfig config = tf::config();
    config.playerSlots.resize(1);
    config.blindsROI.reset();
    const OCREngineModels models{std::make_shared<tf::FixedDetector>(detections), nullptr,
                                 std::make_shared<tf::FakeClassifier>()};
    return VisionOCRService(config, models, thresholds).recognizeTable(frame).players.at(0);
}

// A frame with nothing on it.
QImage plainFrame(QSize size = QSize(640, 360))
{
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(QColor(22, 74, 44));
    return frame;
}

} // namespace

Q_DECLARE_METATYPE(quorvel::OCRFullResult)
Q_DECLARE_METATYPE(quorvel::RecognitionResult)
Q_DECLARE_METATYPE(quorvel::Rect)
Q_DECLARE_METATYPE(std::vector<quorvel::DetectedRect>)
Q_DECLARE_METATYPE(std::optional<quorvel::CardClassification>)

class TestTableRecognition : public QObject {
    Q_OBJECT

private slots:
    void engineMapsTheReading_data();
    void engineMapsTheReading();
    void factoryHandsOverEverything();

    void detectCards_data();
    void detectCards();
    void readPotTakesTheSurestPotBox();
    void readPotFromABoxCutShort_data();
    void readPotFromABoxCutShort();

    void recognizesARenderedTable();
    void readsTheBenchmarksTable();
    void concurrentReadingEqualsSequential();
    void tableWithoutModels();
    void layoutEdgeCases();
    void zonesOverTheOtherTextYieldToTheBands();
    void anIndexOnTheModelsCardIsNoBet();
    void oneSureBoxOverTwoBacksIsTwoCards_data();
    void aBoardCardTheDetectorMissedIsRead_data();
    void aBoardCardTheDetectorMissedIsRead();
    void aBoardCardIsReadSurerInAWiderView_data();
    void aBoardCardIsReadSurerInAWiderView();
    void aBoardBoxAstrideTwoCardsIsNoCard_data();
    void aBoardBoxAstrideTwoCardsIsNoCard();
    void oneSureBoxOverTwoBacksIsTwoCards();
    void aCardBoxedAgainOffItsPlaceGivesWay();
    void anEmptySeatsUnsureBoxIsNoCard_data();
    void anEmptySeatsUnsureBoxIsNoCard();
    void unsureZonesAndCardBoxesKeepTheirOwnThresholds();
};

void TestTableRecognition::engineMapsTheReading_data()
{
    QTest::addColumn<OCRFullResult>("reading");
    QTest::addColumn<RecognitionResult>("expected");

    using P = OCRFullResult::Player;
    const OCRFullResult::Table noTable;
    const auto result = [](std::vector<PlayerInfo> players, TableInfo table, QStringList notes) {
        return RecognitionResult{QStringLiteral("Frame: OK"), std::move(players), std::move(table), std::move(notes)};
    };

    QTest::newRow("nothing read") << OCRFullResult{} << result({}, TableInfo{}, {});
    QTest::newRow("unnamed seats all read Player")
        << OCRFullResult{{P{std::nullopt, QStringLiteral("100"), std::nullopt, {}}, P{}}, noTable}
        << result({PlayerInfo{"Player", QStringLiteral("100"), std::nullopt, {}}, PlayerInfo{"Player", {}, {}, {}}},
                  TableInfo{}, {});
    QTest::newRow("an empty name stays empty")
        << OCRFullResult{{P{QString(""), std::nullopt, std::nullopt, {}}}, noTable}
        << result({PlayerInfo{"", {}, {}, {}}}, TableInfo{}, {});
    QTest::newRow("cards keep their texts and order")
        << OCRFullResult{{P{QStringLiteral("ann"), std::nullopt, QStringLiteral("5"),
                            {OCRCard{"Ah"}, OCRCard{""}, OCRCard{"back"}}}},
                         OCRFullResult::Table{{OCRCard{"2c"}, OCRCard{""}}, std::nullopt, std::nullopt}}
        << result({PlayerInfo{"ann", {}, QStringLiteral("5"), {Card{"Ah"}, Card{""}, Card{"back"}}}},
                  TableInfo{{Card{"2c"}, Card{""}}, {}, {}}, {});
    QTest::newRow("pot then blinds")
        << OCRFullResult{{}, OCRFullResult::Table{{}, QStringLiteral("1.250"), QStringLiteral("Blinds: 5/10")}}
        << result({}, TableInfo{{}, QStringLiteral("1.250"), QStringLiteral("Blinds: 5/10")},
                  {"Pot=1.250", "Blinds=Blinds: 5/10"});
    QTest::newRow("pot only")
        << OCRFullResult{{}, OCRFullResult::Table{{}, QStringLiteral("40"), std::nullopt}}
        << result({}, TableInfo{{}, QStringLiteral("40"), {}}, {"Pot=40"});
    // An empty blinds text is kept in the table but gives no note.
    QTest::newRow("empty blinds")
        << OCRFullResult{{}, OCRFullResult::Table{{}, std::nullopt, QString("")}}
        << result({}, TableInfo{{}, {}, QString("")}, {});
    QTest::newRow("empty pot still noted")
        << OCRFullResult{{}, OCRFullResult::Table{{}, QString(""), QStringLiteral("1/2")}}
        << result({}, TableInfo{{}, QString(""), QStringLiteral("1/2")}, {"Pot=", "Blinds=1/2"});
}

void TestTableRecognition::engineMapsTheReading()
{
    QFETCH(OCRFullResult, reading);
    QFETCH(RecognitionResult, expected);
    const RecognitionResult actual = VisionOCREngine::makeResult(reading);
    QCOMPARE(dump(actual), dump(expected));
    QVERIFY(actual == expected);
}

void TestTableRecognition::factoryHandsOverEverything()
{
    const OCRROIConfig config = tf::config();
    const OCREngineModels models = frameModels();
    const OCRThresholds thresholds{0.25, 0.11, 0.41f, 0.42f, 0.43f, 0.31f, 0.71f, 0.51f};
    VisionOCREngineFactory factory;
    const std::shared_ptr<RecognitionEngine> engine = factory.makeEngine(config, models, thresholds);
    auto *vision = dynamic_cast<VisionOCREngine *>(engine.get());
    QVERIFY(vision);
    const VisionOCRService &service = *vision->service();
    QVERIFY(service.config == config);
    QCOMPARE(service.playerAreasDetector, models.playerDetector);
    QCOMPARE(service.boardCardsDetector, models.boardDetector);
    QCOMPARE(service.cardClassifier, models.classifier);
    const OCRThresholds copied{service.iouThreshold,     service.centerMaxDist,      service.detMinConfPlayer,
                               service.detMinConfBoard,  service.detMinConfPot,      service.textZoneDetMinConf,
                               service.clsMinConf,       service.clsBackMinConf};
    QVERIFY(copied == thresholds);
    // Each engine gets a service of its own.
    const auto other = factory.makeEngine(config, models, thresholds);
    QVERIFY(dynamic_cast<VisionOCREngine *>(other.get())->service() != vision->service());
}

void TestTableRecognition::detectCards_data()
{
    QTest::addColumn<std::vector<DetectedRect>>("detections");
    QTest::addColumn<bool>("withDetector");
    QTest::addColumn<std::optional<CardClassification>>("classifier");
    QTest::addColumn<Rect>("area");
    QTest::addColumn<int>("maxCount");
    QTest::addColumn<float>("clsBackMinConf");
    QTest::addColumn<QStringList>("expected");

    const Rect inside{0.25, 0.25, 0.5, 0.5};
    const auto box = [](double x, float confidence, std::optional<QString> label) {
        return DetectedRect{Rect{x, 0.2, 0.1, 0.5}, confidence, std::move(label)};
    };
    const std::vector<DetectedRect> two{box(0.5, 0.9f, QStringLiteral("c2")), box(0.1, 0.9f, std::nullopt)};
    const auto says = [](const char *label, float confidence) {
        return std::optional<CardClassification>(CardClassification{QString::fromLatin1(label), confidence});
    };
    const std::optional<CardClassification> none;

    QTest::newRow("no detector") << two << false << says("Ah", 0.9f) << inside << 2 << 0.5f << QStringList{};
    QTest::newRow("area outside the frame") << two << true << says("Ah", 0.9f) << Rect{1.2, 0.1, 0.2, 0.2} << 2
                                            << 0.5f << QStringList{};
    QTest::newRow("no classifier: unnamed cards") << two << true << none << inside << 2 << 0.5f
                                                  << QStringList{"", ""};
    QTest::newRow("named") << two << true << says("Ah", 0.7f) << inside << 2 << 0.5f << QStringList{"Ah", "Ah"};
    QTest::newRow("unsure") << two << true << says("Ah", 0.69f) << inside << 2 << 0.5f << QStringList{"", ""};
    QTest::newRow("a back in any case") << two << true << says("Back", 0.6f) << inside << 2 << 0.5f
                                        << QStringList{"back", "back"};
    QTest::newRow("an unsure back") << two << true << says("Back", 0.45f) << inside << 2 << 0.5f
                                    << QStringList{"", ""};
    // Above clsMinConf but below clsBackMinConf: a back still passes the card
    // row, in the classifier's letter case.
    QTest::newRow("a back held to the card threshold") << two << true << says("BACK", 0.75f) << inside << 2 << 0.8f
                                                       << QStringList{"BACK", "BACK"};
    QTest::newRow("not card notation") << two << true << says("10h", 0.99f) << inside << 2 << 0.5f
                                       << QStringList{"", ""};
    QTest::newRow("no label") << two << true << std::optional<CardClassification>(CardClassification{})
                              << inside << 2 << 0.5f << QStringList{"", ""};
    // Boxes wholly outside the region's crop give no card; the others still do.
    QTest::newRow("a box outside the crop is dropped")
        << std::vector<DetectedRect>{box(0.1, 0.9f, QStringLiteral("c1")), box(1.5, 0.9f, QStringLiteral("c2")),
                                     box(0.6, 0.9f, QStringLiteral("card"))}
        << true << says("Kd", 0.9f) << inside << 5 << 0.5f << QStringList{"Kd", "Kd"};
    QTest::newRow("only card boxes, at most maxCount")
        << std::vector<DetectedRect>{box(0.1, 0.9f, QStringLiteral("pot")), box(0.2, 0.9f, QStringLiteral("name")),
                                     box(0.3, 0.39f, QStringLiteral("c1")), box(0.4, 0.4f, QStringLiteral("Card")),
                                     box(0.5, 0.9f, QStringLiteral("board_card")), box(0.6, 0.9f, std::nullopt)}
        << true << none << inside << 2 << 0.5f << QStringList{"", ""};
}

void TestTableRecognition::detectCards()
{
    QFETCH(std::vector<DetectedRect>, detections);
    QFETCH(bool, withDetector);
    QFETCH(std::optional<CardClassification>, classifier);
    QFETCH(Rect, area);
    QFETCH(int, maxCount);
    QFETCH(float, clsBackMinConf);
    QFETCH(QStringList, expected);

    OCRThresholds thresholds = kStart;
    thresholds.clsBackMinConf = clsBackMinConf;
    OCREngineModels models;
    if (classifier)
        models.classifier = std::make_shared<ConstantClassifier>(*classifier);
    const VisionOCRService service(tf::config(), models, thresholds);
    const tf::FixedDetector detector(detections);
    const std::vector<OCRCard> cards =
        service.detectCards(plainFrame(), maxCount, withDetector ? &detector : nullptr, area, 0.4f);
    QStringList texts;
    for (const OCRCard &card : cards)
        texts << card.raw;
    QCOMPARE(texts, expected);
}

void TestTableRecognition::readPotTakesTheSurestPotBox()
{
    const OCRROIConfig config = tf::config();
    // No board model: no pot, and nothing is read.
    QCOMPARE(VisionOCRService(config, {}, kStart).readPot(tableFrame()), std::nullopt);

    const auto board = std::make_shared<tf::FixedDetector>(tf::boardDetections());
    const VisionOCRService service(config, OCREngineModels{nullptr, board, nullptr}, kStart);
    QCOMPARE(service.readPot(tableFrame()), QStringLiteral("12,500"));
    QCOMPARE(board->runs(), 1);

    // A pot box at exactly detMinConfPot counts; one just below does not.
    OCRThresholds strict = kStart;
    strict.detMinConfPot = 0.95f;
    QCOMPARE(VisionOCRService(config, OCREngineModels{nullptr, board, nullptr}, strict).readPot(tableFrame()),
             QStringLiteral("12,500"));
    strict.detMinConfPot = 0.96f;
    QCOMPARE(VisionOCRService(config, OCREngineModels{nullptr, board, nullptr}, strict).readPot(tableFrame()),
             std::nullopt);

    // A pot box over the cards only: nothing there is a number.
    const auto overCards = std::make_shared<tf::FixedDetector>(
        std::vector<DetectedRect>{DetectedRect{tf::boardCardRect(2), 0.9f, QStringLiteral("pot")}});
    QCOMPARE(VisionOCRService(config, OCREngineModels{nullptr, overCards, nullptr}, kStart).readPot(tableFrame()),
             std::nullopt);
}

void TestTableRecognition::readPotFromABoxCutShort_data()
{
    // How far in from the pot text's ink the detected box's left and right
    // edges lie, as parts of the ink's width; above and below, the box leaves
    // the ink a few pixels of room, as a model trained on padded boxes does.
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::newRow("both sides") << 0.10 << 0.05;
    QTest::newRow("right side") << 0.0 << 0.06;
    // Off toward the label and over the board's left edge, as a model boxes a
    // line about as wide as the board.
    QTest::newRow("over the left edge") << -2.0 << 0.4;
}

void TestTableRecognition::readPotFromABoxCutShort()
{
    QFETCH(double, left);
    QFETCH(double, right);
    const OCRROIConfig config = tf::config();
    const std::optional<QImage> board = VisionOCRService::cropNormalized(tableFrame(), config.boardArea);
    QVERIFY(board);
    // The pot text's ink: what differs from the felt above the cards.
    const QRgb felt = board->pixel(0, 0);
    QRect ink;
    const int cardsTop = int(tf::boardCardRect(0).minY() * board->height());
    for (int y = 0; y < cardsTop; ++y) {
        for (int x = 0; x < board->width(); ++x) {
            if (board->pixel(x, y) != felt)
                ink |= QRect(x, y, 1, 1);
        }
    }
    QVERIFY(!ink.isEmpty());
    const double room = 3;
    const double x0 = ink.left() + left * ink.width(), x1 = ink.left() + ink.width() - right * ink.width();
    const double y0 = ink.top() - room, y1 = ink.top() + ink.height() + room;
    const Rect detected{x0 / board->width(), y0 / board->height(), (x1 - x0) / board->width(),
                        (y1 - y0) / board->height()};
    const auto detector =
        std::make_shared<tf::FixedDetector>(std::vector<DetectedRect>{DetectedRect{detected, 0.9f, QStringLiteral("pot")}});
    QCOMPARE(VisionOCRService(config, OCREngineModels{nullptr, detector, nullptr}, kStart).readPot(tableFrame()),
             QStringLiteral("12,500"));
}

void TestTableRecognition::recognizesARenderedTable()
{
    const auto models = frameModels();
    VisionOCREngineFactory factory;
    const std::shared_ptr<RecognitionEngine> engine = factory.makeEngine(tf::config(), models, kStart);
    const RecognitionResult result = engine->recognize(tableFrame());
    QCOMPARE(dump(result), dump(tf::expectedResult()));
    QVERIFY(result == tf::expectedResult());

    // One detector run per region serves both of its uses; one classification
    // per card box kept in a seat (2 each), two per board box (5: the box and
    // its wider view).
    QCOMPARE(std::static_pointer_cast<const tf::FixedDetector>(models.boardDetector)->runs(), 1);
    QCOMPARE(std::static_pointer_cast<const tf::FixedDetector>(models.playerDetector)->runs(), 6);
    QCOMPARE(std::static_pointer_cast<const tf::FakeClassifier>(models.classifier)->runs(), 2 * 5 + 2 * 6);
}

void TestTableRecognition::readsTheBenchmarksTable()
{
    // Each seat's name and stack stand on one line of its plate, the bet on
    // the felt above; recognize_bench stops on any misreading, but CI does
    // not run it.
    const bench::DefaultLayoutTable table;
    VisionOCREngine engine(std::make_shared<const VisionOCRService>(
        OCRROIConfig::makeDefault(),
        OCREngineModels{nullptr, std::make_shared<bench::DefaultLayoutBoardDetector>(), nullptr}, kStart));
    QCOMPARE(dump(engine.recognize(table.render())), dump(table.expected()));
}

void TestTableRecognition::concurrentReadingEqualsSequential()
{
    const VisionOCRService service(tf::config(), frameModels(), kStart);
    const OCRFullResult sequential = service.recognizeTable(tableFrame(), VisionOCRService::Schedule::sequential);
    QCOMPARE(dump(VisionOCREngine::makeResult(sequential)), dump(tf::expectedResult()));
    // Several frames at once, as overlapping engines would read them: each
    // concurrent reading still equals the sequential one, field by field and in
    // seat order.
    std::vector<QFuture<OCRFullResult>> readings;
    for (int i = 0; i < 3; ++i)
        readings.push_back(QtConcurrent::run([&] { return service.recognizeTable(tableFrame()); }));
    for (QFuture<OCRFullResult> &reading : readings) {
        const OCRFullResult concurrent = reading.result();
        QCOMPARE(dump(concurrent), dump(sequential));
        QVERIFY(concurrent == sequential);
    }
}

void TestTableRecognition::tableWithoutModels()
{
    const RecognitionResult result =
        VisionOCREngine(std::make_shared<const VisionOCRService>(tf::config(), OCREngineModels{}, kStart))
            .recognize(tableFrame());
    RecognitionResult expected = tf::expectedResult();
    for (PlayerInfo &player : expected.players)
        player.cards.clear();
    expected.table.communityCards.clear();
    expected.table.pot.reset();
    expected.detectedNotes = {QStringLiteral("Blinds=") + tf::blindsText()};
    QCOMPARE(dump(result), dump(expected));

    // The stubs read the same as no models at all: no boxes, no names.
    const OCREngineModels stubs{std::make_shared<StubCardDetector>(), std::make_shared<StubCardDetector>(),
                                std::make_shared<StubCardClassifier>()};
    QCOMPARE(dump(VisionOCREngine::makeResult(VisionOCRService(tf::config(), stubs, kStart).recognizeTable(tableFrame()))),
             dump(expected));
}

void TestTableRecognition::layoutEdgeCases()
{
    const QImage &frame = tableFrame();
    const RecognitionResult full = tf::expectedResult();

    // A seat outside the frame reads nothing and is called "Player"; the seats
    // around it keep their places.
    OCRROIConfig config = tf::config();
    config.playerSlots.insert(config.playerSlots.begin() + 1, PlayerSlotROI{Rect{1.1, 0.2, 0.2, 0.1}});
    config.playerSlots.resize(3);
    RecognitionResult result = VisionOCREngine(std::make_shared<const VisionOCRService>(config, frameModels(), kStart))
                                   .recognize(frame);
    QCOMPARE(result.players.size(), std::size_t(3));
    QCOMPARE(dump(RecognitionResult{{}, {result.players[1]}, {}, {}}),
             dump(RecognitionResult{{}, {PlayerInfo{"Player", {}, {}, {}}}, {}, {}}));
    QVERIFY(result.players[0] == full.players[0]);
    QVERIFY(result.players[2] == full.players[1]);

    // No seats and no blinds region: the board and pot are still read, and the
    // notes hold the pot line only.
    config = tf::config();
    config.playerSlots.clear();
    config.blindsROI.reset();
    result = VisionOCREngine(std::make_shared<const VisionOCRService>(config, frameModels(), kStart)).recognize(frame);
    QVERIFY(result.players.empty());
    QCOMPARE(result.table.blinds, std::nullopt);
    QVERIFY(result.table.communityCards == full.table.communityCards);
    QCOMPARE(result.detectedNotes, QStringList{QStringLiteral("Pot=12,500")});

    // A board detector without a classifier: one unnamed card per kept box.
    result = VisionOCREngine(std::make_shared<const VisionOCRService>(
                                 config, OCREngineModels{nullptr, frameModels().boardDetector, nullptr}, kStart))
                 .recognize(frame);
    QVERIFY(result.table.communityCards == std::vector<Card>(5, Card{""}));
}

void TestTableRecognition::zonesOverTheOtherTextYieldToTheBands()
{
    // A model that swaps a plate's two lines: each zone lies on a text that
    // cannot be its field.
    const OCRFullResult::Player seat = readFirstSeat(
        {DetectedRect{tf::seatStackZone(), 0.9f, QStringLiteral("name")},
         DetectedRect{tf::seatNameZone(), 0.9f, QStringLiteral("stack")}},
        kStart);
    QCOMPARE(seat.name, QStringLiteral("Ace_Hunter"));
    QCOMPARE(seat.stack, QStringLiteral("1,234"));
}

void TestTableRecognition::anIndexOnTheModelsCardIsNoBet()
{
    // The first seat's left card is face up with a "9" on it, drawn in the
    // plate's colour so that no rectangle is found around it: only the model's
    // box tells that the digit lies on a card. Higher up than the bet, it would
    // be taken for the bet.
    QImage frame = tableFrame().copy();
    {
        const QRect area = tf::toPixels(tf::config().playerSlots[0].area, frame.rect());
        const QRect card = tf::toPixels(tf::seatCardRect(0), area);
        QPainter painter(&frame);
        painter.fillRect(card.adjusted(-2, -2, 2, 2), QColor(28, 30, 36));
        painter.setFont(tf::textFont());
        painter.setPen(QColor(238, 238, 238));
        painter.drawText(card, Qt::AlignCenter, QStringLiteral("9"));
    }
    const DetectedRect cardBox{tf::seatCardRect(0), 0.9f, QStringLiteral("c1")};
    QCOMPARE(readFirstSeat({cardBox}, kStart, frame).bet, QStringLiteral("200"));
}

void TestTableRecognition::oneSureBoxOverTwoBacksIsTwoCards_data()
{
    QTest::addColumn<float>("confidence");
    QTest::addColumn<int>("backs");
    QTest::newRow("a sure box") << 0.9f << 2;
    // Over the hole-card threshold, under the classifier's: the detector is no
    // surer of it than of an empty seat's patch of felt, which reads as no card.
    QTest::newRow("an unsure box") << 0.6f << 0;
}

void TestTableRecognition::oneSureBoxOverTwoBacksIsTwoCards()
{
    QFETCH(float, confidence);
    QFETCH(int, backs);
    // The first seat's two cards face down, the right one over most of the
    // left, boxed as one card.
    QImage frame = tableFrame().copy();
    const QRect area = tf::toPixels(tf::config().playerSlots[0].area, frame.rect());
    const Rect left = tf::seatCardRect(0);
    const Rect right{left.x + 0.04, left.y, left.width, left.height};
    {
        QPainter painter(&frame);
        tf::drawCard(painter, tf::toPixels(left, area), tf::kBack);
        tf::drawCard(painter, tf::toPixels(right, area), tf::kBack);
    }
    const DetectedRect pair{Rect{left.x, left.y, right.maxX() - left.x, left.height}, confidence, QStringLiteral("c1")};
    QVERIFY(readFirstSeat({pair}, kStart, frame).cards == std::vector<OCRCard>(std::size_t(backs), OCRCard{"back"}));
}

void TestTableRecognition::aCardBoxedAgainOffItsPlaceGivesWay()
{
    const DetectedRect left{tf::seatCardRect(0), 0.95f, QStringLiteral("c1")};
    const Rect right = tf::seatCardRect(1);
    const std::vector<OCRCard> cards = readFirstSeat({left, DetectedRect{right, 0.9f, QStringLiteral("c2")}}, kStart).cards;
    QCOMPARE(cards.size(), std::size_t(2));
    QVERIFY(!cards[1].raw.isEmpty());
    // The right card boxed again, shifted off it over the felt and a little
    // more surely than its own box.
    const Rect shifted{right.x + 0.08, right.y, right.width, right.height};
    QVERIFY(readFirstSeat({left, DetectedRect{right, 0.71f, QStringLiteral("c2")},
                           DetectedRect{shifted, 0.72f, QStringLiteral("c2")}},
                          kStart)
                .cards
            == cards);
}

void TestTableRecognition::anEmptySeatsUnsureBoxIsNoCard_data()
{
    QTest::addColumn<bool>("player");
    QTest::addColumn<float>("confidence");
    QTest::addColumn<int>("cards");
    // A box over the bare felt where the seat's left card would lie.
    QTest::newRow("no player, an unsure box") << false << 0.6f << 0;
    QTest::newRow("no player, a sure box") << false << 0.7f << 1;
    QTest::newRow("a player's name and stack, an unsure box") << true << 0.6f << 1;
}

void TestTableRecognition::anEmptySeatsUnsureBoxIsNoCard()
{
    QFETCH(bool, player);
    QFETCH(float, confidence);
    QFETCH(int, cards);
    const DetectedRect box{tf::seatCardRect(0), confidence, QStringLiteral("c1")};
    QCOMPARE(int(readFirstSeat({box}, kStart, player ? tableFrame() : plainFrame(tableFrame().size())).cards.size()),
             cards);
}

void TestTableRecognition::aBoardCardTheDetectorMissedIsRead_data()
{
    // What the middle card's place shows (0: the card as dealt) and the board read.
    QTest::addColumn<QRgb>("place");
    QTest::addColumn<QStringList>("cards");
    QTest::newRow("a face") << QRgb(0) << QStringList{"Ah", "Kd", "7c", "2s", "Th"};
    QTest::newRow("felt") << QRgb(0xff164a2c) << QStringList{"Ah", "Kd", "2s", "Th"};
    QTest::newRow("a back") << tf::kBack << QStringList{"Ah", "Kd", "2s", "Th"};
}

void TestTableRecognition::aBoardCardTheDetectorMissedIsRead()
{
    QFETCH(QRgb, place);
    QFETCH(QStringList, cards);
    const OCRROIConfig config = tf::config();
    QImage frame = tableFrame().copy();
    if (place) {
        QPainter painter(&frame);
        const QRect card = tf::toPixels(tf::boardCardRect(2), tf::toPixels(config.boardArea, frame.rect()));
        painter.fillRect(card.adjusted(-1, -1, 1, 1), QColor(0xff164a2c));
        if (place != 0xff164a2c)
            tf::drawCard(painter, card, place);
    }
    std::vector<DetectedRect> boxes = tf::boardDetections();
    std::erase_if(boxes, [](const DetectedRect &box) { return box.rect == tf::boardCardRect(2); });
    const OCREngineModels models{nullptr, std::make_shared<tf::FixedDetector>(boxes),
                                 std::make_shared<tf::FakeClassifier>()};
    QStringList read;
    for (const OCRCard &card : VisionOCRService(config, models, kStart).recognizeTable(frame).table.communityCards)
        read << card.raw;
    QCOMPARE(read, cards);
}

void TestTableRecognition::aBoardCardIsReadSurerInAWiderView_data()
{
    // Boxes fit to the cards; the classifier is sure with the felt above the
    // card in view (a box short of the index) or with the card alone.
    QTest::addColumn<bool>("sureOnTheCard");
    QTest::newRow("the wider view's reading") << false;
    QTest::newRow("the box's own reading") << true;
}

void TestTableRecognition::aBoardCardIsReadSurerInAWiderView()
{
    QFETCH(bool, sureOnTheCard);
    const OCREngineModels models{nullptr, std::make_shared<tf::FixedDetector>(tf::boardDetections()),
                                 std::make_shared<CornerClassifier>(sureOnTheCard)};
    QStringList read;
    for (const OCRCard &card :
         VisionOCRService(tf::config(), models, kStart).recognizeTable(tableFrame()).table.communityCards)
        read << card.raw;
    QCOMPARE(read, (QStringList{"Ah", "Kd", "7c", "2s", "Th"}));
}

void TestTableRecognition::aBoardBoxAstrideTwoCardsIsNoCard_data()
{
    // What shows between the second and third cards, under the centre of a box
    // astride them (0: the felt).
    QTest::addColumn<QRgb>("between");
    QTest::newRow("felt, read as nothing") << QRgb(0);
    QTest::newRow("a back's pattern") << tf::kBack;
}

void TestTableRecognition::aBoardBoxAstrideTwoCardsIsNoCard()
{
    QFETCH(QRgb, between);
    const OCRROIConfig config = tf::config();
    const Rect astride{tf::boardCardRect(1).x + 0.075, 0.35, 0.18, 0.58};
    QImage frame = tableFrame().copy();
    if (between) {
        QPainter painter(&frame);
        const QRect box = tf::toPixels(astride, tf::toPixels(config.boardArea, frame.rect()));
        painter.fillRect(QRect(0, 0, 3, 3).translated(box.center() - QPoint(1, 1)), QColor::fromRgb(between));
    }
    // The fifth card unboxed, so that the box, surer than the second card,
    // pushes no card out of the row.
    std::vector<DetectedRect> boxes = tf::boardDetections();
    std::erase_if(boxes, [](const DetectedRect &box) { return box.rect == tf::boardCardRect(4); });
    boxes.push_back(DetectedRect{astride, 0.87f, QStringLiteral("board")});
    const OCREngineModels models{nullptr, std::make_shared<tf::FixedDetector>(boxes),
                                 std::make_shared<tf::FakeClassifier>()};
    QStringList read;
    for (const OCRCard &card : VisionOCRService(config, models, kStart).recognizeTable(frame).table.communityCards)
        read << card.raw;
    QCOMPARE(read, (QStringList{"Ah", "Kd", "7c", "2s"}));
}

void TestTableRecognition::unsureZonesAndCardBoxesKeepTheirOwnThresholds()
{
    // A "stack" zone over the bet would make the bet the stack, and a "c1" box
    // would be a card; both are judged by their own thresholds.
    const std::vector<DetectedRect> detections{
        DetectedRect{tf::seatBetZone(), 0.35f, QStringLiteral("STACK")},
        DetectedRect{tf::seatCardRect(0), 0.35f, QStringLiteral("c1")},
    };
    OCRThresholds thresholds = kStart; // zones from 0.3, hole cards from 0.4
    OCRFullResult::Player seat = readFirstSeat(detections, thresholds);
    QCOMPARE(seat.stack, QStringLiteral("200"));
    QVERIFY(seat.cards.empty());

    thresholds.textZoneDetMinConf = 0.36f;
    thresholds.detMinConfPlayer = 0.35f;
    seat = readFirstSeat(detections, thresholds);
    QCOMPARE(seat.stack, QStringLiteral("1,234"));
    QVERIFY(seat.cards == std::vector<OCRCard>{OCRCard{"Qs"}});
}

QTEST_MAIN(TestTableRecognition)
#include "test_table_recognition.moc"
