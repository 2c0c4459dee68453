#include "recognition/reading/CardReadingRules.h"
#include "tables/TableRenderer.h"

#include <QCryptographicHash>
#include <QPainter>
#include <QSet>
#include <QTest>

using namespace quorvel;
using tables::SeatScene;
using tables::TableRenderer;
using tables::TableScene;
using tables::TableSet;

Q_DECLARE_METATYPE(TableSet)

namespace {

// The share of a box's pixels within `tolerance` (per channel) of `colour`.
double shareNear(const QImage &image, const QRectF &box, const QColor &colour, int tolerance)
{
    const QRect pixels = box.toAlignedRect().intersected(image.rect());
    if (pixels.isEmpty())
        return 0;
    int near = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb p = line[x];
            near += std::abs(qRed(p) - colour.red()) <= tolerance && std::abs(qGreen(p) - colour.green()) <= tolerance
                    && std::abs(qBlue(p) - colour.blue()) <= tolerance;
        }
    }
    return double(near) / double(pixels.width() * pixels.height());
}

// How many pixels of `box` are within 40 per channel of `colour`: a card's
// ink.
double ink(const QImage &image, const QRectF &box, const QColor &colour)
{
    const QRect pixels = box.toAlignedRect().intersected(image.rect());
    return shareNear(image, box, colour, 40) * pixels.width() * pixels.height();
}

// `scratch` with nothing but one card where the frame has it.
void drawAlone(QImage &scratch, const QRectF &card, const QString &label, const tables::CardDeck &deck, double scale)
{
    QPainter painter(&scratch);
    painter.fillRect(card.toAlignedRect().adjusted(-2, -2, 2, 2), QColor(128, 128, 128));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    TableRenderer::drawCard(painter, card, label, deck, scale);
}

QColor suitColour(const tables::CardDeck &deck, const QString &card)
{
    static const QString suits = QStringLiteral("shdc");
    return deck.suitColours[suits.indexOf(card.back())];
}

QRectF boxOf(const Json::Value &array)
{
    return QRectF(array[0].get<double>(), array[1].get<double>(), array[2].get<double>(), array[3].get<double>());
}

bool near(const QRectF &a, const QRectF &b)
{
    return std::abs(a.x() - b.x()) < 0.01 && std::abs(a.y() - b.y()) < 0.01 && std::abs(a.width() - b.width()) < 0.01
           && std::abs(a.height() - b.height()) < 0.01;
}

} // namespace

class TestTableRenderer : public QObject {
    Q_OBJECT

private slots:
    void cardTablesDrawCardsWhereTheTruthSays_data();
    void cardTablesDrawCardsWhereTheTruthSays();
    void earlierSetsDrawAsBefore_data();
    void earlierSetsDrawAsBefore();
    void scenesDrawTheFacesOfTheirSet_data();
    void scenesDrawTheFacesOfTheirSet();
};

void TestTableRenderer::cardTablesDrawCardsWhereTheTruthSays_data()
{
    QTest::addColumn<quint64>("seed");
    for (quint64 first : {TableRenderer::cardsFirstSeed, TableRenderer::cardsReservedFirstSeed}) {
        for (quint64 n = 0; n < 12; ++n) {
            const quint64 seed = first + n;
            QTest::addRow("%s %llu", qPrintable(TableRenderer::nameOf(TableRenderer::setOf(seed))),
                          static_cast<unsigned long long>(seed))
                << seed;
        }
    }
}

// Each card the truth names is drawn in its box, readable: a card face's box
// shows its face colour and enough ink of its suit's colour (rank and suit are
// not under the plate or the other card), a back's box shows no face; no box
// covers a plate, a bet or the pot; the board and pot lie in the board area.
void TestTableRenderer::cardTablesDrawCardsWhereTheTruthSays()
{
    QFETCH(quint64, seed);
    const TableScene scene = TableRenderer::makeScene(seed);
    QVERIFY(scene.set == TableSet::cards || scene.set == TableSet::cardsReserved);
    QVERIFY(scene.deck);
    const QImage image = TableRenderer::render(scene).convertToFormat(QImage::Format_RGB32);
    const Json::Value truth = scene.truthJson();
    const QRectF frame(0, 0, scene.size.width(), scene.size.height());

    QSet<QString> dealt;
    QImage scratch(image.size(), QImage::Format_RGB32);
    auto checkFace = [&](const QString &card, const QRectF &box, const QRectF &whole, const char *where) {
        QVERIFY2(CardReadingRules::cardNotation(card) == card && card != u"back", where);
        QVERIFY2(!dealt.contains(card), qPrintable(card + QStringLiteral(" dealt twice")));
        dealt.insert(card);
        QVERIFY2(shareNear(image, box, scene.deck->faceColour, 10) > 0.3, where);
        // The same card drawn alone: the frame shows its ink where the box
        // says, and the box holds nearly all of its rank and suit (the
        // upside-down second index may be covered).
        const QColor colour = suitColour(*scene.deck, card);
        const double scale = scene.size.height() / 720.0;
        drawAlone(scratch, whole, card, *scene.deck, scale);
        // Away from the rounded corners, where the felt shows.
        const double corner = scene.deck->cornerRadius * whole.width() + 1;
        const QRectF inside = box.adjusted(corner, corner, -corner, -corner);
        const double drawn = ink(scratch, inside, colour), seen = ink(image, inside, colour);
        QVERIFY2(drawn > 0 && seen > 0.8 * drawn && seen < 1.25 * drawn,
                 qPrintable(QStringLiteral("%1 %2: %3 ink pixels seen, %4 drawn").arg(where, card).arg(seen).arg(drawn)));
        tables::CardDeck oneIndex = *scene.deck;
        oneIndex.mirroredIndex = false;
        drawAlone(scratch, whole, card, oneIndex, scale);
        const double inView = ink(scratch, box, colour), all = ink(scratch, whole, colour);
        QVERIFY2(inView >= 0.9 * all,
                 qPrintable(QStringLiteral("%1 %2: %3 of %4 ink pixels in view").arg(where, card).arg(inView).arg(all)));
    };

    std::vector<std::pair<QRectF, QString>> texts; // what no card may cover
    for (std::size_t s = 0; s < scene.seats.size(); ++s) {
        texts.emplace_back(scene.seats[s].plateBox, QStringLiteral("the plate of seat %1").arg(s));
        if (scene.seats[s].bet)
            texts.emplace_back(scene.seats[s].betZone, QStringLiteral("the bet of seat %1").arg(s));
    }
    texts.emplace_back(scene.potBox, QStringLiteral("the pot"));

    const Json::Value &players = truth.at("players");
    QCOMPARE(players.size(), scene.seats.size());
    int faces = 0;
    for (std::size_t s = 0; s < scene.seats.size(); ++s) {
        const SeatScene &seat = scene.seats[s];
        const Json::Value &player = players[s];
        if (!seat.occupied) {
            QVERIFY(player.empty());
            continue;
        }
        const Json::Value &cards = player.at("cards");
        QCOMPARE(player.at("folded").get<bool>(), seat.folded);
        QCOMPARE(cards.size(), seat.folded ? 0u : 2u);
        for (std::size_t c = 0; c < cards.size(); ++c) {
            const QRectF &box = seat.cardBoxes[c];
            QVERIFY(near(boxOf(cards[c].at("box")), box));
            QVERIFY(near(boxOf(cards[c].at("rect")), seat.cardRects[c]));
            QVERIFY(!box.isEmpty() && frame.contains(box) && seat.region.contains(box));
            QVERIFY(seat.cardRects[c].contains(box));
            for (const auto &[text, what] : texts)
                QVERIFY2(!box.intersects(text), qPrintable(QStringLiteral("seat %1 card %2 covers %3").arg(s).arg(c).arg(what)));
            for (std::size_t o = 0; o < scene.seats.size(); ++o) {
                const SeatScene &other = scene.seats[o];
                QVERIFY2(o == s || (!box.intersects(other.cardRects[0]) && !box.intersects(other.cardRects[1])
                                    && !box.intersects(other.avatarBox)),
                         qPrintable(QStringLiteral("seat %1 card %2 meets seat %3").arg(s).arg(c).arg(o)));
            }
            for (int b = 0; b < scene.boardCount; ++b)
                QVERIFY(!box.intersects(scene.boardCardBoxes[b]));
            const QString card = QString::fromStdString(cards[c].at("card").get<std::string>());
            if (seat.faceUp) {
                QCOMPARE(card, seat.cards[c]);
                checkFace(card, box, seat.cardRects[c], "hole card");
                ++faces;
            } else {
                QCOMPARE(card, QStringLiteral("back"));
                QVERIFY(shareNear(image, box, scene.deck->faceColour, 10) < 0.1);
            }
        }
    }

    const Rect area = scene.layout.boardArea;
    const QRectF boardArea(area.x * frame.width(), area.y * frame.height(), area.width * frame.width(),
                           area.height * frame.height());
    const Json::Value &board = truth.at("board");
    QCOMPARE(int(board.size()), scene.boardCount);
    QVERIFY(scene.boardCount == 0 || scene.boardCount >= 3);
    for (std::size_t c = 0; c < board.size(); ++c) {
        const QRectF &box = scene.boardCardBoxes[c];
        QVERIFY(near(boxOf(board[c].at("box")), box));
        QVERIFY(boardArea.contains(box) && !box.intersects(scene.potBox));
        checkFace(QString::fromStdString(board[c].at("card").get<std::string>()), box, box, "board card");
    }
    QVERIFY(scene.pot);
    QVERIFY(near(boxOf(truth.at("potBox")), scene.potBox));
    QVERIFY(boardArea.contains(scene.potBox));
    QCOMPARE(QString::fromStdString(truth.at("potText").get<std::string>()),
             scene.potLabel + scene.potCurrency + *scene.pot);
    QVERIFY(faces > 0 || scene.seats[0].folded);
}

void TestTableRenderer::earlierSetsDrawAsBefore_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::addColumn<QByteArray>("sha256");
    // Pinned from the renderer before the card sets were added. A change here
    // means every recorded figure of these sets no longer describes the tables
    // drawn: keep the earlier looks, give new ones to new seeds.
    QTest::newRow("classic") << quint64(3) << QByteArray("65686017fff70fde68c00af2fe9bd0d7d36738a95d01190fbb3f8e9aa2c9bb4b");
    QTest::newRow("widened") << quint64(1'000'007) << QByteArray("47359fcb3e0733c6fd98aaec4d6902734ef6a181ecee18e3fbe8cfa9ef1088a0");
    QTest::newRow("reserved") << quint64(1'000'000'011) << QByteArray("ea4d1a1d71d67de9d5a02ab9de339af0fc0038194274568fc94ab982c30bae33");
}

void TestTableRenderer::earlierSetsDrawAsBefore()
{
    QFETCH(quint64, seed);
    QFETCH(QByteArray, sha256);
    const QImage image = TableRenderer::render(TableRenderer::makeScene(seed)).convertToFormat(QImage::Format_RGB32);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (int y = 0; y < image.height(); ++y)
        hash.addData(QByteArrayView(image.constScanLine(y), image.width() * 4));
    QCOMPARE(hash.result().toHex(), sha256);
}

void TestTableRenderer::scenesDrawTheFacesOfTheirSet_data()
{
    QTest::addColumn<TableSet>("set");
    QTest::addColumn<QList<TableSet>>("faceSets"); // the sets whose faces it may draw, its own last
    QTest::newRow("widened") << TableSet::widened << QList<TableSet>{TableSet::classic, TableSet::widened};
    QTest::newRow("broad") << TableSet::broad << QList<TableSet>{TableSet::classic, TableSet::widened, TableSet::broad};
    QTest::newRow("plated") << TableSet::plated << QList<TableSet>{TableSet::classic, TableSet::widened, TableSet::broad};
    QTest::newRow("boxed") << TableSet::boxed << QList<TableSet>{TableSet::classic, TableSet::widened, TableSet::broad};
}

// Over a few hundred scenes a set draws every face it adds and no face of a set
// it does not draw from (a reserved face in a tuning set would spoil it).
void TestTableRenderer::scenesDrawTheFacesOfTheirSet()
{
    QFETCH(TableSet, set);
    QFETCH(QList<TableSet>, faceSets);
    QSet<QString> drawn;
    const quint64 first = TableRenderer::firstSeedOf(set);
    for (quint64 seed = first; seed < first + 300; ++seed) {
        const TableScene scene = TableRenderer::makeScene(seed);
        QVERIFY(scene.set == set);
        drawn << scene.nameFamily << scene.stackFamily << scene.betFamily << scene.potFamily << scene.actionFamily;
    }
    for (const TableRenderer::FontFace &face : TableRenderer::fontFaces()) {
        if (face.set == faceSets.back())
            QVERIFY2(drawn.contains(face.family), qPrintable(face.family + QStringLiteral(" never drawn")));
        if (!faceSets.contains(face.set))
            QVERIFY2(!drawn.contains(face.family), qPrintable(face.family + QStringLiteral(" drawn")));
    }
}

QTEST_MAIN(TestTableRenderer)
#include "test_table_renderer.moc"
