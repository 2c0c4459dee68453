// Snapshot analysis: what one frame's manifest records, and its own card rules,
// over fake detectors.

#include "recognition/reading/PlayerAreaParser.h"
#include "recognition/engine/VisionOCRService.h"
#include "support/PokerTableFrame.h"

#include <QtTest>

using namespace quorvel;
namespace tf = quorvel::tableframe;

namespace {

const OCRThresholds kStart = OCRThresholds::startingValues();

DetectedRect box(double x, float confidence, std::optional<QString> label, double width = 0.1)
{
    return DetectedRect{Rect{x, 0.2, width, 0.5}, confidence, std::move(label)};
}

std::vector<Rect> rectsOf(const std::vector<DetectedRect> &detections)
{
    std::vector<Rect> rects;
    for (const DetectedRect &detection : detections)
        rects.push_back(detection.rect);
    return rects;
}

QString dump(const std::vector<Rect> &rects)
{
    return QString::fromUtf8(Json::serialize(ManifestLists::rects(rects)));
}

QString dump(const DatasetManifest &manifest)
{
    return QString::fromUtf8(Json::serialize(manifest.toJson()));
}

// A frame with nothing on it: no text, no card-like shapes.
QImage plainFrame()
{
    QImage frame(640, 360, QImage::Format_RGB32);
    frame.fill(QColor(22, 74, 44));
    return frame;
}

// A plain frame with one dark seat plate holding two light card shapes.
QImage frameWithCardShapes(const Rect &seat)
{
    QImage frame = plainFrame();
    QPainter painter(&frame);
    const QRect area = tf::toPixels(seat, frame.rect());
    painter.fillRect(area, QColor(28, 30, 36));
    for (int c = 0; c < 2; ++c) {
        const QRect card = tf::toPixels(Rect{0.1 + 0.3 * c, 0.2, 0.25, 0.6}, area);
        painter.fillRect(card, QColor(245, 245, 245));
    }
    return frame;
}

// A rendered table with `text` painted in one seat's area, in the plate's
// light letters over a patch of its dark ground, where the area's `box` lies.
QImage tableWith(std::size_t seat, const Rect &box, const QString &text)
{
    QImage frame = tf::render();
    const QRect area = tf::toPixels(tf::config().playerSlots.at(seat).area, frame.rect());
    const QRect where = tf::toPixels(box, area);
    QPainter painter(&frame);
    painter.fillRect(where, QColor(28, 30, 36));
    painter.setFont(tf::textFont());
    painter.setPen(QColor(238, 238, 238));
    painter.drawText(where, Qt::AlignCenter, text);
    return frame;
}

OCRROIConfig oneSeat(const Rect &seat = Rect{0.2, 0.2, 0.4, 0.4})
{
    OCRROIConfig config = tf::config();
    config.blindsROI.reset();
    config.playerSlots = {PlayerSlotROI{seat}};
    return config;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<quorvel::DetectedRect>)
Q_DECLARE_METATYPE(std::vector<quorvel::Rect>)

class TestSnapshotAnalysis : public QObject {
    Q_OBJECT

private slots:
    void recordsARenderedTable();
    void recordsTheArgumentsAndTheTime();
    void emptyLayoutAndMissingRegions();

    void boardBoxes_data();
    void boardBoxes();
    void boardWithoutDetectorUsesRectangleDetection();
    void potBox_data();
    void potBox();

    void seatBoxes_data();
    void seatBoxes();
    void seatWithoutUsableBoxes();

    void seatTextsAsTheLivePathReadsThem_data();
    void seatTextsAsTheLivePathReadsThem();
};

void TestSnapshotAnalysis::recordsARenderedTable()
{
    const OCRROIConfig config = tf::config();
    const auto board = std::make_shared<tf::FixedDetector>(tf::boardDetections());
    const auto player = std::make_shared<tf::FixedDetector>(tf::seatDetections());
    const VisionOCRService service(config, OCREngineModels{player, board, std::make_shared<tf::FakeClassifier>()},
                                   kStart);
    const DatasetManifest manifest = service.analyzeFrame(tf::render(), std::nullopt, std::nullopt);

    QCOMPARE(manifest.version, 3);
    QCOMPARE(manifest.frameSize.width, 1280);
    QCOMPARE(manifest.frameSize.height, 720);
    QVERIFY(manifest.roi == config);

    // The blinds region's lines (normalised to its crop), never the pot's.
    QCOMPARE(manifest.table.tokens.size(), std::size_t(1));
    QCOMPARE(manifest.table.tokens[0].text, tf::blindsText());
    QVERIFY(manifest.table.tokens[0].box.x >= 0 && manifest.table.tokens[0].box.maxX() <= 1);
    QCOMPARE(manifest.table.blinds, tf::blindsText());
    QCOMPARE(manifest.table.pot, QStringLiteral("12,500"));
    QVERIFY(manifest.table.potRect == tf::potBox());
    // Board boxes by left edge; "board_card" counts, the "name" and "pot" boxes do not.
    QCOMPARE(dump(*manifest.table.boardCardsRects),
             dump({tf::boardCardRect(0), tf::boardCardRect(1), tf::boardCardRect(2), tf::boardCardRect(3),
                   tf::boardCardRect(4)}));
    QVERIFY(!manifest.table.boardCardsLabels && !manifest.table.boardCardsCrops && !manifest.table.boardCardsHashes
            && !manifest.table.boardCardsSuggested);

    QCOMPARE(manifest.players.size(), std::size_t(6));
    const RecognitionResult live = tf::expectedResult();
    for (std::size_t p = 0; p < manifest.players.size(); ++p) {
        const DatasetManifest::Player &seat = manifest.players[p];
        QCOMPARE(seat.index, qint64(p) + 1);
        QVERIFY(seat.area == config.playerSlots[p].area);
        // The texts as the live path reads them (with the zones applied), and
        // the token positions they came from.
        QCOMPARE(seat.hypothesis.name, live.players[p].name);
        QCOMPARE(seat.hypothesis.stack, live.players[p].stack);
        QCOMPARE(seat.hypothesis.bet, live.players[p].bet);
        QVERIFY(seat.hypothesis.nameTokenIndex);
        QCOMPARE(seat.tokens.at(std::size_t(*seat.hypothesis.nameTokenIndex)).text, live.players[p].name);
        // The "c1"/"c2" zones, left one first; the seat's texts are no cards.
        QCOMPARE(dump(seat.hypothesis.cardsRects), dump({tf::seatCardRect(0), tf::seatCardRect(1)}));
        QVERIFY(!seat.hypothesis.cardsLabels && !seat.hypothesis.cardsCrops && !seat.hypothesis.cardsHashes
                && !seat.hypothesis.cardsSuggested);
    }
    QCOMPARE(manifest.players[1].tokens.size(), std::size_t(2)); // no bet drawn in seat 2
    QCOMPARE(manifest.players[0].tokens.size(), std::size_t(3));

    // The manifest round-trips through its JSON form with boardCardsRects present.
    const Json::Value json = manifest.toJson();
    QVERIFY(json["table"].contains("boardCardsRects"));
    QCOMPARE(dump(DatasetManifest::fromJson(json)), dump(manifest));
}

void TestSnapshotAnalysis::recordsTheArgumentsAndTheTime()
{
    DatasetManifest::Meta meta;
    meta.board = DatasetManifest::Meta::Slot{QStringLiteral("ML"), QStringLiteral("board.onnx"), QStringLiteral("3"),
                                             QString(64, QLatin1Char('a'))};
    meta.player = DatasetManifest::Meta::Slot{QStringLiteral("Heuristic"), {}, {}, {}};
    const VisionOCRService service(oneSeat(), {}, kStart);
    const QDateTime before = QDateTime::currentDateTimeUtc();
    const DatasetManifest manifest = service.analyzeFrame(plainFrame(), QStringLiteral("Six-max"), meta);
    const QDateTime after = QDateTime::currentDateTimeUtc();
    QCOMPARE(manifest.presetName, QStringLiteral("Six-max"));
    QVERIFY(manifest.meta);
    DatasetManifest withMeta = manifest;
    withMeta.meta = meta;
    QCOMPARE(dump(manifest), dump(withMeta));
    QVERIFY(manifest.timestamp >= before && manifest.timestamp <= after);
    QCOMPARE(manifest.timestamp.timeSpec(), Qt::UTC);

    const DatasetManifest bare = service.analyzeFrame(plainFrame(), std::nullopt, std::nullopt);
    QVERIFY(!bare.presetName && !bare.meta);
    const Json::Value json = bare.toJson();
    QVERIFY(!json.contains("presetName") && !json.contains("meta"));
}

void TestSnapshotAnalysis::emptyLayoutAndMissingRegions()
{
    // No seats: the table is still read.
    OCRROIConfig config = tf::config();
    config.playerSlots.clear();
    const auto board = std::make_shared<tf::FixedDetector>(tf::boardDetections());
    DatasetManifest manifest =
        VisionOCRService(config, OCREngineModels{nullptr, board, nullptr}, kStart).analyzeFrame(tf::render(), {}, {});
    QVERIFY(manifest.players.empty());
    QCOMPARE(manifest.table.pot, QStringLiteral("12,500"));
    QCOMPARE(manifest.table.boardCardsRects->size(), std::size_t(5));

    // Board and blinds regions outside the frame, and a seat outside it too: no
    // tokens, no pot, an empty (but present) board list; the seat keeps its place
    // with the two default rectangles and no detector run.
    config.boardArea = Rect{1.2, 0.1, 0.2, 0.2};
    config.blindsROI = Rect{0.1, -0.5, 0.2, 0.1};
    config.playerSlots = {PlayerSlotROI{Rect{-0.5, 0.1, 0.2, 0.2}}};
    const auto player = std::make_shared<tf::FixedDetector>(tf::seatDetections());
    manifest = VisionOCRService(config, OCREngineModels{player, board, nullptr}, kStart)
                   .analyzeFrame(tf::render(), {}, {});
    QVERIFY(manifest.table.tokens.empty());
    QVERIFY(!manifest.table.blinds && !manifest.table.pot && !manifest.table.potRect);
    QVERIFY(manifest.table.boardCardsRects && manifest.table.boardCardsRects->empty());
    QVERIFY(manifest.toJson()["table"].contains("boardCardsRects"));
    QCOMPARE(manifest.players.size(), std::size_t(1));
    QCOMPARE(manifest.players[0].index, 1);
    QVERIFY(manifest.players[0].area == config.playerSlots[0].area);
    QVERIFY(manifest.players[0].tokens.empty());
    QVERIFY(!manifest.players[0].hypothesis.name && !manifest.players[0].hypothesis.stack);
    QCOMPARE(dump(manifest.players[0].hypothesis.cardsRects), dump(PlayerAreaParser::defaultCardRects()));
    QCOMPARE(player->runs(), 0);
}

void TestSnapshotAnalysis::boardBoxes_data()
{
    QTest::addColumn<std::vector<DetectedRect>>("detections");
    QTest::addColumn<std::vector<Rect>>("expected");

    const DetectedRect a = box(0.1, 0.9f, QStringLiteral("Board1"));
    const DetectedRect b = box(0.3, 0.9f, QStringLiteral("BOARD_5"));
    QTest::newRow("labels starting with board, any case")
        << std::vector<DetectedRect>{b, box(0.2, 0.9f, QStringLiteral("c3")), a, box(0.0, 0.9f, std::nullopt),
                                     box(0.4, 0.9f, QStringLiteral("card")), box(0.5, 0.9f, QStringLiteral("pot"))}
        << rectsOf({a, b});
    QTest::newRow("confidence from detMinConfBoard")
        << std::vector<DetectedRect>{box(0.1, 0.4f, QStringLiteral("board")), box(0.2, 0.39f, QStringLiteral("board"))}
        << std::vector<Rect>{Rect{0.1, 0.2, 0.1, 0.5}};
    std::vector<DetectedRect> six;
    for (int i = 5; i >= 0; --i)
        six.push_back(box(0.15 * i, 0.9f, QStringLiteral("board")));
    QTest::newRow("five leftmost of six") << six << rectsOf({six[5], six[4], six[3], six[2], six[1]});
    const DetectedRect wide = box(0.2, 0.9f, QStringLiteral("board"), 0.3);
    const DetectedRect narrow = box(0.2, 0.95f, QStringLiteral("board"), 0.1);
    QTest::newRow("equal left edges keep the detector's order") << std::vector<DetectedRect>{wide, narrow}
                                                                << rectsOf({wide, narrow});
    QTest::newRow("no board boxes: empty, no fallback")
        << std::vector<DetectedRect>{box(0.2, 0.9f, QStringLiteral("c1"))} << std::vector<Rect>{};
}

void TestSnapshotAnalysis::boardBoxes()
{
    QFETCH(std::vector<DetectedRect>, detections);
    QFETCH(std::vector<Rect>, expected);
    // The rendered board holds five card shapes, so a fallback to rectangle
    // detection would show.
    const auto board = std::make_shared<tf::FixedDetector>(detections);
    const VisionOCRService service(oneSeat(), OCREngineModels{nullptr, board, nullptr}, kStart);
    const DatasetManifest manifest = service.analyzeFrame(tf::render(), {}, {});
    QCOMPARE(dump(*manifest.table.boardCardsRects), dump(expected));
    // One detector run serves the pot and the board boxes.
    QCOMPARE(board->runs(), 1);
}

void TestSnapshotAnalysis::boardWithoutDetectorUsesRectangleDetection()
{
    OCRROIConfig config = tf::config();
    config.playerSlots.clear();
    const QImage frame = tf::render();
    const DatasetManifest manifest = VisionOCRService(config, {}, kStart).analyzeFrame(frame, {}, {});
    QVERIFY(!manifest.table.pot && !manifest.table.potRect);
    // The five drawn cards, left to right, normalised to the board crop.
    const std::vector<Rect> &rects = *manifest.table.boardCardsRects;
    QCOMPARE(rects.size(), std::size_t(5));
    for (int c = 0; c < 5; ++c) {
        const Rect drawn = tf::boardCardRect(c);
        QVERIFY2(std::abs(rects[std::size_t(c)].midX() - drawn.midX()) < 0.02
                     && std::abs(rects[std::size_t(c)].midY() - drawn.midY()) < 0.03,
                 qPrintable(dump(rects)));
    }
}

void TestSnapshotAnalysis::potBox_data()
{
    QTest::addColumn<std::vector<DetectedRect>>("detections");
    QTest::addColumn<std::optional<Rect>>("expectedRect");
    QTest::addColumn<std::optional<QString>>("expectedPot");

    const DetectedRect pot{tf::potBox(), 0.9f, QStringLiteral("pot")};
    const DetectedRect overCards{tf::boardCardRect(2), 0.8f, QStringLiteral("pot")};
    QTest::newRow("the surer of two") << std::vector<DetectedRect>{overCards, pot} << std::optional(pot.rect)
                                      << std::optional(QStringLiteral("12,500"));
    QTest::newRow("the surer box holds no number")
        << std::vector<DetectedRect>{DetectedRect{overCards.rect, 0.95f, QStringLiteral("pot")}, pot}
        << std::optional(overCards.rect) << std::optional<QString>();
    QTest::newRow("Pot at exactly detMinConfPot") << std::vector<DetectedRect>{DetectedRect{pot.rect, 0.4f, "Pot"}}
                                                  << std::optional(pot.rect) << std::optional(QStringLiteral("12,500"));
    QTest::newRow("below detMinConfPot or not a pot label")
        << std::vector<DetectedRect>{DetectedRect{pot.rect, 0.39f, "pot"}, DetectedRect{pot.rect, 0.9f, "pot_total"},
                                     DetectedRect{pot.rect, 0.9f, std::nullopt}}
        << std::optional<Rect>() << std::optional<QString>();
    // The box is kept even when nothing of it lies inside the board crop.
    const Rect outside{1.5, 0.1, 0.2, 0.2};
    QTest::newRow("pot crop absent") << std::vector<DetectedRect>{DetectedRect{outside, 0.9f, "pot"}}
                                     << std::optional(outside) << std::optional<QString>();
}

void TestSnapshotAnalysis::potBox()
{
    QFETCH(std::vector<DetectedRect>, detections);
    QFETCH(std::optional<Rect>, expectedRect);
    QFETCH(std::optional<QString>, expectedPot);
    OCRROIConfig config = tf::config();
    config.playerSlots.clear();
    const auto board = std::make_shared<tf::FixedDetector>(detections);
    const DatasetManifest manifest =
        VisionOCRService(config, OCREngineModels{nullptr, board, nullptr}, kStart).analyzeFrame(tf::render(), {}, {});
    QCOMPARE(manifest.table.potRect.has_value(), expectedRect.has_value());
    if (expectedRect)
        QVERIFY(*manifest.table.potRect == *expectedRect);
    QCOMPARE(manifest.table.pot, expectedPot);
}

void TestSnapshotAnalysis::seatBoxes_data()
{
    QTest::addColumn<std::vector<DetectedRect>>("detections");
    QTest::addColumn<float>("textZoneDetMinConf");
    QTest::addColumn<float>("detMinConfPlayer");
    QTest::addColumn<std::vector<Rect>>("expected");

    const DetectedRect c1 = box(0.5, 0.35f, QStringLiteral("C1"));
    const DetectedRect c2 = box(0.2, 0.9f, QStringLiteral("c2"));
    const DetectedRect sure = box(0.0, 0.99f, std::nullopt);
    const DetectedRect name = box(0.1, 0.99f, QStringLiteral("name"));
    QTest::newRow("c1 and c2 zones win over surer boxes")
        << std::vector<DetectedRect>{sure, c1, name, c2} << 0.3f << 0.2f << rectsOf({c2, c1});
    QTest::newRow("one card zone is enough")
        << std::vector<DetectedRect>{sure, c1} << 0.3f << 0.2f << rectsOf({c1});
    QTest::newRow("more than two card zones: the two leftmost")
        << std::vector<DetectedRect>{c1, c2, box(0.1, 0.9f, QStringLiteral("c1"))} << 0.3f << 0.2f
        << rectsOf({box(0.1, 0.9f, QStringLiteral("c1")), c2});
    // A c1 box below the zone threshold is no zone; the second pass takes every
    // box at detMinConfPlayer or more, whatever its label.
    const DetectedRect unsureC1 = box(0.6, 0.25f, QStringLiteral("c1"));
    QTest::newRow("second pass takes any confident box")
        << std::vector<DetectedRect>{unsureC1, box(0.3, 0.2f, QStringLiteral("pot")), box(0.4, 0.19f, std::nullopt),
                                     box(0.7, 0.9f, QStringLiteral("stack"))}
        << 0.3f << 0.2f << std::vector<Rect>{box(0.3, 0.f, {}).rect, unsureC1.rect};
    QTest::newRow("c3 is no card zone") << std::vector<DetectedRect>{box(0.6, 0.9f, QStringLiteral("c3")), sure}
                                        << 0.3f << 0.2f << rectsOf({sure, box(0.6, 0.9f, QStringLiteral("c3"))});
}

void TestSnapshotAnalysis::seatBoxes()
{
    QFETCH(std::vector<DetectedRect>, detections);
    QFETCH(float, textZoneDetMinConf);
    QFETCH(float, detMinConfPlayer);
    QFETCH(std::vector<Rect>, expected);
    OCRThresholds thresholds = kStart;
    thresholds.textZoneDetMinConf = textZoneDetMinConf;
    thresholds.detMinConfPlayer = detMinConfPlayer;
    const Rect seat{0.2, 0.2, 0.4, 0.4};
    const auto player = std::make_shared<tf::FixedDetector>(detections);
    const DatasetManifest manifest = VisionOCRService(oneSeat(seat), OCREngineModels{player, nullptr, nullptr},
                                                      thresholds)
                                         .analyzeFrame(frameWithCardShapes(seat), {}, {});
    QCOMPARE(dump(manifest.players.at(0).hypothesis.cardsRects), dump(expected));
}

void TestSnapshotAnalysis::seatWithoutUsableBoxes()
{
    const Rect seat{0.2, 0.2, 0.4, 0.4};
    const auto nothing = std::make_shared<tf::FixedDetector>(
        std::vector<DetectedRect>{box(0.2, 0.1f, QStringLiteral("c1")), box(0.4, 0.15f, std::nullopt)});
    const OCREngineModels withDetector{nothing, nullptr, nullptr};

    // No usable box and no card shapes: no card rectangles at all (the defaults
    // are not used when a detector ran) ...
    DatasetManifest manifest = VisionOCRService(oneSeat(seat), withDetector, kStart).analyzeFrame(plainFrame(), {}, {});
    QVERIFY(manifest.players.at(0).hypothesis.cardsRects.empty());
    // ... while without a detector the same seat gets the two defaults.
    manifest = VisionOCRService(oneSeat(seat), {}, kStart).analyzeFrame(plainFrame(), {}, {});
    QCOMPARE(dump(manifest.players.at(0).hypothesis.cardsRects), dump(PlayerAreaParser::defaultCardRects()));

    // With card shapes in the seat, rectangle detection finds them, left to
    // right, with or without a detector.
    for (const OCREngineModels &models : {withDetector, OCREngineModels{}}) {
        manifest = VisionOCRService(oneSeat(seat), models, kStart).analyzeFrame(frameWithCardShapes(seat), {}, {});
        const std::vector<Rect> &rects = manifest.players.at(0).hypothesis.cardsRects;
        QCOMPARE(rects.size(), std::size_t(2));
        QVERIFY2(std::abs(rects[0].midX() - 0.225) < 0.02 && std::abs(rects[1].midX() - 0.525) < 0.02,
                 qPrintable(dump(rects)));
    }
}

void TestSnapshotAnalysis::seatTextsAsTheLivePathReadsThem_data()
{
    QTest::addColumn<QImage>("frame");
    QTest::addColumn<std::vector<DetectedRect>>("detections"); // the player-areas model's, for every seat
    QTest::addColumn<int>("seat");
    QTest::addColumn<QString>("bet"); // as both paths read it; empty for none

    // The first seat's left card face up with a "9" on it, in the plate's
    // colours so that no rectangle is found around it: only the model's box
    // tells that the digit lies on a card. Higher up than the bet, it would be
    // taken for the bet.
    QTest::newRow("an index on the model's card")
        << tableWith(0, Rect::fromQRectF(tf::seatCardRect(0).toQRectF().adjusted(-0.01, -0.01, 0.01, 0.01)),
                     QStringLiteral("9"))
        << std::vector<DetectedRect>{DetectedRect{tf::seatCardRect(0), 0.9f, QStringLiteral("c1")}} << 0 << "200";
    // A neighbour's amount the second seat's area cuts at its right side, at
    // the height of a bet; the seat has none.
    QTest::newRow("an amount the area's side cuts")
        << tableWith(1, Rect{0.84, 0.34, 0.2, 0.16}, QStringLiteral("850")) << std::vector<DetectedRect>{} << 1
        << "";
}

void TestSnapshotAnalysis::seatTextsAsTheLivePathReadsThem()
{
    QFETCH(QImage, frame);
    QFETCH(std::vector<DetectedRect>, detections);
    QFETCH(int, seat);
    QFETCH(QString, bet);
    const OCREngineModels models{std::make_shared<tf::FixedDetector>(detections), nullptr,
                                 std::make_shared<tf::FakeClassifier>()};
    const VisionOCRService service(tf::config(), models, kStart);
    const PlayerHypothesis snapshot = service.analyzeFrame(frame, {}, {}).players.at(std::size_t(seat)).hypothesis;
    const OCRFullResult::Player live = service.recognizeTable(frame).players.at(std::size_t(seat));
    const tf::SeatContent &drawn = tf::seats().at(std::size_t(seat));
    QCOMPARE(live.bet.value_or(QString()), bet);
    QCOMPARE(snapshot.bet.value_or(QString()), bet);
    QCOMPARE(snapshot.name, live.name);
    QCOMPARE(snapshot.name, drawn.name);
    QCOMPARE(snapshot.stack, live.stack);
    QCOMPARE(snapshot.stack, drawn.stack);
}

QTEST_MAIN(TestSnapshotAnalysis)
#include "test_snapshot_analysis.moc"
