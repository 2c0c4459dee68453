/*
 * Checks the rules that decide which detected boxes are cards and what text a classifier's answer
 * becomes, using plain numbers in place of pictures and models. One group of tests covers the
 * choice of boxes by label, confidence, overlap and count; another covers what the read texts then
 * change, such as pairing a lone back, preferring boxes that were read or rejecting a board box;
 * the last covers card notation. The rules are called as static functions and the tests share no
 * state, so they can run in any order. Positions are fractions of the region, from left to right.
 */
#include "recognition/reading/CardReadingRules.h"
#include "recognition/cards/StubCardClassifier.h"
#include "recognition/cards/StubCardDetector.h"

#include <QtTest>

#include <cmath>

using namespace quorvel;

namespace {
// Boxes made here share top, width and height and differ only in x. Being 0.1 wide, they don't
// overlap when placed 0.2 apart, which keeps the overlap rules out of tests about something else.
DetectedRect box(double x, float confidence, std::optional<QString> label = std::nullopt)
{
    return DetectedRect{Rect{x, 0.1, 0.1, 0.3}, confidence, std::move(label)};
}

// Keeps the order of the boxes, so comparing the result checks both which boxes were kept and how
// they were sorted.
QList<double> leftEdges(const std::vector<DetectedRect> &boxes)
{
    QList<double> edges;
    for (const DetectedRect &b : boxes)
        edges.append(b.rect.x);
    return edges;
}

// A QString column can't hold an absent label, and an empty string won't serve, as the two differ:
// a box without a label counts as a card, one labelled "" does not.
const QString kNoLabel = QStringLiteral("<none>");
} // namespace

// The tables are matched to their tests by the _data suffix and not by position, so
// cardText_data() can stand well before cardText().
class TestCardReadingRules : public QObject {
    Q_OBJECT

private slots:
    void cardBoxLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("isCard");
        // A detector without classes gives no labels at all; its boxes have to pass, or such a
        // model would find no cards.
        QTest::newRow("no label") << kNoLabel << true;
        QTest::newRow("Card") << "Card" << true;
        QTest::newRow("c1") << "c1" << true;
        QTest::newRow("board_card") << "board_card" << true;
        QTest::newRow("BOARD") << "BOARD" << true;
        QTest::newRow("pot") << "pot" << false;
        QTest::newRow("name") << "name" << false;
        QTest::newRow("stack") << "stack" << false;
        QTest::newRow("bet") << "bet" << false;
        QTest::newRow("player") << "player" << false;
        QTest::newRow("empty label") << "" << false;
    }
    void cardBoxLabel()
    {
        QFETCH(QString, label);
        QFETCH(bool, isCard);
        const std::optional<QString> given = label == kNoLabel ? std::nullopt : std::optional<QString>(label);
        QCOMPARE(CardReadingRules::isCardBoxLabel(given), isCard);
        // The filter applies the same test to each detection.
        const auto kept = CardReadingRules::selectCardBoxes({box(0.2, 0.9f, given)}, 5, 0.4f);
        QCOMPARE(kept.size(), isCard ? 1u : 0u);
    }

    void selectsConfidentBoxesLeftToRight()
    {
        // Given out of order so that the sorting shows. The pot box would pass on confidence but
        // goes by its label, and the NaN one goes although NaN < 0.4 is false.
        const std::vector<DetectedRect> detections = {
            box(0.6, 0.9f, QStringLiteral("card")), box(0.1, 0.9f, QStringLiteral("pot")),
            box(0.4, 0.4f),                         // exactly the minimum: kept
            box(0.2, 0.39f),                        // below: dropped
            box(0.3, std::nanf("")),                // no confidence: dropped
            box(0.0, 0.95f, QStringLiteral("c2")),
        };
        QCOMPARE(leftEdges(CardReadingRules::selectCardBoxes(detections, 5, 0.4f)), (QList<double>{0.0, 0.4, 0.6}));
    }

    void keepsTheFirstMaxCount_data()
    {
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QList<double>>("edges");
        QTest::newRow("two of three") << 2 << QList<double>{0.1, 0.5};
        QTest::newRow("more than there are") << 5 << QList<double>{0.1, 0.5, 0.7};
        // Zero and negative limits both give an empty list. A negative one must not reach an
        // unsigned size, where -1 would become a huge count and keep everything.
        QTest::newRow("none") << 0 << QList<double>{};
        QTest::newRow("negative") << -1 << QList<double>{};
    }
    void keepsTheFirstMaxCount()
    {
        QFETCH(int, maxCount);
        QFETCH(QList<double>, edges);
        // All three are equally sure, so confidence can't decide which go: with a limit of 2 the
        // leftmost stay and the box at 0.7 is dropped.
        const std::vector<DetectedRect> detections = {box(0.7, 0.9f), box(0.1, 0.9f), box(0.5, 0.9f)};
        QCOMPARE(leftEdges(CardReadingRules::selectCardBoxes(detections, maxCount, 0.4f)), edges);
    }

    // With room for two, c_left goes although it lies furthest left, because 0.5 is the lowest
    // confidence. The other two share an edge and stay in the detector's order, not in the order
    // of their confidence, 0.6 and 0.9.
    void equalLeftEdgesKeepTheDetectorOrder()
    {
        const std::vector<DetectedRect> detections = {box(0.5, 0.6f, QStringLiteral("c_first")),
                                                      box(0.5, 0.9f, QStringLiteral("c_second")),
                                                      box(0.2, 0.5f, QStringLiteral("c_left"))};
        const auto kept = CardReadingRules::selectCardBoxes(detections, 2, 0.4f);
        QCOMPARE(kept.size(), 2u);
        QCOMPARE(kept[0].label, QStringLiteral("c_first"));
        QCOMPARE(kept[1].label, QStringLiteral("c_second"));
    }

    // Rows of boxes as a detector gives them (left edge, width, confidence; all
    // of one height), the most cards the region holds and the left edges read.
    void keepsTheSurestOfTooManyBoxes_data()
    {
        // A QPointF here is no point: x holds the left edge and y the width.
        QTest::addColumn<QList<QPointF>>("edgesAndWidths");
        QTest::addColumn<QList<float>>("confidences");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QList<double>>("edges");
        // A box astride the two hole cards, less sure than either, is no card.
        QTest::newRow("astride two hole cards")
            << QList<QPointF>{{0.20, 0.15}, {0.24, 0.21}, {0.34, 0.15}} << QList<float>{0.98f, 0.45f, 0.95f} << 2
            << QList<double>{0.20, 0.34};
        // The left card boxed again, higher up and less surely.
        QTest::newRow("a hole card boxed twice")
            << QList<QPointF>{{0.15, 0.29}, {0.20, 0.28}, {0.50, 0.27}} << QList<float>{0.57f, 0.99f, 0.99f} << 2
            << QList<double>{0.20, 0.50};
        // Fanned hole cards: the right card's box covers most of the left one's,
        // but no box lies astride two others.
        QTest::newRow("hole cards fanned over each other")
            << QList<QPointF>{{0.16, 0.15}, {0.20, 0.21}} << QList<float>{0.98f, 0.95f} << 2
            << QList<double>{0.16, 0.20};
        // On the board the count does not tell: a box astride two cards would be
        // a card more. Neighbours whose boxes only touch it leave a card be.
        QTest::newRow("astride two board cards")
            << QList<QPointF>{{0.07, 0.26}, {0.37, 0.26}, {0.53, 0.27}, {0.67, 0.25}}
            << QList<float>{0.99f, 0.98f, 0.53f, 0.88f} << 5 << QList<double>{0.07, 0.37, 0.67};
        // The middle box runs from 0.33 to 0.63 and its neighbours cover 0.02 of it on either
        // side, 0.04 of 0.30 in all. In the row above, the dropped box has 0.10 + 0.13 of its 0.27
        // covered.
        QTest::newRow("board card touched by both neighbours")
            << QList<QPointF>{{0.05, 0.30}, {0.33, 0.30}, {0.61, 0.30}} << QList<float>{0.9f, 0.5f, 0.9f} << 5
            << QList<double>{0.05, 0.33, 0.61};
    }
    void keepsTheSurestOfTooManyBoxes()
    {
        QFETCH(QList<QPointF>, edgesAndWidths);
        QFETCH(QList<float>, confidences);
        QFETCH(int, maxCount);
        QFETCH(QList<double>, edges);
        // Top and height are the same for all the boxes, so how far two of them overlap depends on
        // the left edges and widths alone.
        std::vector<DetectedRect> detections;
        for (qsizetype i = 0; i < edgesAndWidths.size(); ++i)
            detections.push_back(
                DetectedRect{Rect{edgesAndWidths[i].x(), 0.1, edgesAndWidths[i].y(), 0.5}, confidences[i], std::nullopt});
        QCOMPARE(leftEdges(CardReadingRules::selectCardBoxes(detections, maxCount, 0.4f)), edges);
    }

    // The left edges and widths of a row's boxes, the most cards the row holds
    // and the left edges of the places between them where cards were missed.
    void gapsInRow_data()
    {
        QTest::addColumn<QList<QPointF>>("edgesAndWidths");
        QTest::addColumn<int>("maxCount");
        QTest::addColumn<QList<double>>("gaps");
        // From 0.05 to 0.45 is 0.40 between left edges, two steps of 0.20, so the missed card goes
        // to 0.05 + 0.20 = 0.25.
        QTest::newRow("a card missed between two") << QList<QPointF>{{0.05, 0.15}, {0.45, 0.15}} << 5
                                                   << QList<double>{0.25};
        // The first two cards stand 0.02 apart and leave no gap. From 0.22 to 0.73 is 0.51, three
        // steps of 0.17, which puts the missed cards at 0.39 and 0.56.
        QTest::newRow("two cards missed, spread evenly")
            << QList<QPointF>{{0.05, 0.15}, {0.22, 0.15}, {0.73, 0.15}} << 5 << QList<double>{0.39, 0.56};
        // Spaced a third of a card apart, the neighbours leave no card between.
        QTest::newRow("cards spaced apart") << QList<QPointF>{{0.05, 0.15}, {0.25, 0.15}, {0.45, 0.15}} << 5
                                            << QList<double>{};
        // Three cards read and a limit of four leave room for one. It keeps the place worked out
        // for two, 0.39, and is not moved to the middle of the gap, which would be 0.475.
        QTest::newRow("no room beyond the most cards") << QList<QPointF>{{0.05, 0.15}, {0.22, 0.15}, {0.73, 0.15}}
                                                       << 4 << QList<double>{0.39};
        // Gaps are sought between neighbours, so the free space beside a single box yields
        // nothing.
        QTest::newRow("a lone box") << QList<QPointF>{{0.45, 0.15}} << 5 << QList<double>{};
    }
    void gapsInRow()
    {
        QFETCH(QList<QPointF>, edgesAndWidths);
        QFETCH(int, maxCount);
        QFETCH(QList<double>, gaps);
        std::vector<DetectedRect> row;
        for (const QPointF &box : edgesAndWidths)
            row.push_back(DetectedRect{Rect{box.x(), 0.1, box.y(), 0.5}, 0.9f, std::nullopt});
        const std::vector<Rect> found = CardReadingRules::gapsInRow(row, maxCount);
        // A failed QCOMPARE leaves the test, so the loop below can't index past the end of a
        // shorter result.
        QCOMPARE(qsizetype(found.size()), gaps.size());
        for (qsizetype i = 0; i < gaps.size(); ++i) {
            // The places come from divisions and sums, so they are compared within a small
            // tolerance instead of exactly.
            QVERIFY2(std::abs(found[std::size_t(i)].x - gaps[i]) < 1e-9, qPrintable(QString::number(found[std::size_t(i)].x)));
            QCOMPARE(found[std::size_t(i)].width, 0.15);
        }
    }

    // A board box's reading, its left edge and width, the left edges and widths
    // of the boxes of cards read (all of one height), and whether it is no card.
    void isNoBoardCard_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QPointF>("box");
        QTest::addColumn<QList<QPointF>>("readBoxes");
        QTest::addColumn<bool>("noCard");
        // Three cards read, covering 0.05 to 0.20, 0.24 to 0.39 and 0.43 to 0.58, with 0.04
        // between neighbours.
        const QList<QPointF> row{{0.05, 0.15}, {0.24, 0.15}, {0.43, 0.15}};
        QTest::newRow("a back") << "back" << QPointF(0.62, 0.15) << row << true;
        // The box covers most of the first card's, 0.13 of 0.15, and still counts: a face that was
        // read outweighs the overlap.
        QTest::newRow("a face over read cards") << "Ah" << QPointF(0.07, 0.15) << row << false;
        QTest::newRow("unread, over a read card") << "" << QPointF(0.10, 0.15) << row << true;
        // From 0.16 to 0.31 the box shares 0.04 with the first card and 0.07 with the second.
        // Neither is half of its 0.15, but together they make 0.11, so the overlaps have to be
        // added up.
        QTest::newRow("unread, astride two read cards") << "" << QPointF(0.16, 0.15) << row << true;
        // Only 0.05 of 0.15 is covered, from 0.53 to 0.58, so this may be a card the classifier
        // failed to read and the box is kept.
        QTest::newRow("unread, a third over a read card") << "" << QPointF(0.53, 0.15) << row << false;
        QTest::newRow("unread, on its own") << "" << QPointF(0.62, 0.15) << row << false;
    }
    void isNoBoardCard()
    {
        QFETCH(QString, text);
        QFETCH(QPointF, box);
        QFETCH(QList<QPointF>, readBoxes);
        QFETCH(bool, noCard);
        std::vector<Rect> read;
        for (const QPointF &r : readBoxes)
            read.push_back(Rect{r.x(), 0.1, r.y(), 0.5});
        QCOMPARE(CardReadingRules::isNoBoardCard(text, Rect{box.x(), 0.1, box.y(), 0.5}, read), noCard);
    }

    // The texts read off a seat's boxes and the detector's confidence in each
    // box (one each); the seat's cards as read.
    void pairsALoneSureBack_data()
    {
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QList<float>>("confidences");
        QTest::addColumn<QStringList>("cards");
        QTest::newRow("a lone back on a sure box") << QStringList{"back"} << QList<float>{0.9f}
                                                   << QStringList{"back", "back"};
        // Sure means at or above the 0.7 passed in. The second back is a copy of the first, so the
        // letter case carries over.
        QTest::newRow("at the sure confidence") << QStringList{"BACK"} << QList<float>{0.7f}
                                                << QStringList{"BACK", "BACK"};
        // The detector boxes a patch of an empty seat less surely, and the
        // classifier calls it a back.
        QTest::newRow("a lone back on an unsure box") << QStringList{"back"} << QList<float>{0.69f} << QStringList{};
        QTest::newRow("two backs") << QStringList{"back", "back"} << QList<float>{0.9f, 0.9f}
                                   << QStringList{"back", "back"};
        QTest::newRow("a back beside a face card") << QStringList{"Ah", "back"} << QList<float>{0.9f, 0.9f}
                                                   << QStringList{"Ah", "back"};
        // Only a back is doubled. A lone face card stays single, since its partner's face isn't
        // known, and an unread card also stays as the one empty text.
        QTest::newRow("a lone face card") << QStringList{"Ah"} << QList<float>{0.9f} << QStringList{"Ah"};
        QTest::newRow("a lone unread card") << QStringList{""} << QList<float>{0.9f} << QStringList{""};
    }
    void pairsALoneSureBack()
    {
        QFETCH(QStringList, read);
        QFETCH(QList<float>, confidences);
        QFETCH(QStringList, cards);
        std::vector<OCRCard> given;
        std::vector<DetectedRect> boxes;
        for (qsizetype i = 0; i < read.size(); ++i) {
            given.push_back(OCRCard{read[i]});
            // Cards and boxes belong together by index, so both lists have to grow in step.
            boxes.push_back(box(0.1 + 0.2 * double(i), confidences[i]));
        }
        QStringList texts;
        for (const OCRCard &card : CardReadingRules::withBacksPaired(given, boxes, 0.7f))
            texts << card.raw;
        QCOMPARE(texts, cards);
    }

    // A seat's boxes left to right, each with its confidence and what it read
    // as; the boxes kept of them.
    void namedBoxesFirst_data()
    {
        QTest::addColumn<QList<float>>("confidences");
        QTest::addColumn<QStringList>("read");
        QTest::addColumn<QList<int>>("kept");
        // The right card boxed again, shifted off it and a little more surely.
        QTest::newRow("a card boxed again off its place")
            << QList<float>{0.97f, 0.71f, 0.72f} << QStringList{"2s", "Jh", ""} << QList<int>{0, 1};
        // With all the boxes read as different cards, confidence decides: 0.95 and 0.9 stay. The
        // indices still come back from left to right, 0 before 2, and not by confidence.
        QTest::newRow("all read: the surest") << QList<float>{0.9f, 0.8f, 0.95f} << QStringList{"2s", "Jh", "Ah"}
                                              << QList<int>{0, 2};
        // A face occurs once in a hand, so the second Ac is a repeat and goes although its 0.96
        // beats the 0.92 of the 5h.
        QTest::newRow("each card boxed twice") << QList<float>{0.96f, 0.96f, 0.92f, 0.54f}
                                               << QStringList{"Ac", "Ac", "5h", "5h"} << QList<int>{0, 2};
        // Backs are exempt from the rule on repeats, as two of them are two cards. The limit of
        // two then drops the least sure.
        QTest::newRow("two backs") << QList<float>{0.9f, 0.8f, 0.5f} << QStringList{"back", "back", "back"}
                                   << QList<int>{0, 1};
        // The back goes in first at 0.5, though both unread boxes are surer. The place left over
        // falls to the surer of those, 0.9 against 0.6.
        QTest::newRow("one read, then the surest")
            << QList<float>{0.6f, 0.5f, 0.9f} << QStringList{"", "back", ""} << QList<int>{1, 2};
    }
    void namedBoxesFirst()
    {
        QFETCH(QList<float>, confidences);
        QFETCH(QStringList, read);
        QFETCH(QList<int>, kept);
        std::vector<DetectedRect> boxes;
        std::vector<OCRCard> cards;
        for (qsizetype i = 0; i < read.size(); ++i) {
            boxes.push_back(box(0.1 + 0.2 * double(i), confidences[i]));
            cards.push_back(OCRCard{read[i]});
        }
        QList<int> indices;
        // The function returns positions in the lists it was given, which lets a caller pick the
        // matching entries out of both boxes and cards.
        for (std::size_t i : CardReadingRules::namedBoxesFirst(boxes, cards, 2))
            indices << int(i);
        QCOMPARE(indices, kept);
    }

    void cardText_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<float>("confidence");
        QTest::addColumn<float>("clsMinConf");
        QTest::addColumn<float>("clsBackMinConf");
        QTest::addColumn<QString>("text");

        QTest::newRow("no label") << kNoLabel << 0.99f << 0.7f << 0.5f << "";
        // A back that passes its own threshold is written in small letters whatever the classifier
        // called it. Faces keep the classifier's letters.
        QTest::newRow("back over its threshold") << "Back" << 0.6f << 0.7f << 0.5f << "back";
        QTest::newRow("back at its threshold") << "back" << 0.5f << 0.7f << 0.5f << "back";
        QTest::newRow("back under both") << "Back" << 0.45f << 0.7f << 0.5f << "";
        QTest::newRow("card at threshold") << "Ah" << 0.7f << 0.7f << 0.5f << "Ah";
        QTest::newRow("card just under") << "Ah" << 0.69f << 0.7f << 0.5f << "";
        // The back threshold above the card threshold: a back passes through the
        // card row in the classifier's letter case.
        QTest::newRow("back through card row") << "back" << 0.75f << 0.7f << 0.8f << "back";
        // 0.75 misses the back's 0.8 but passes the cards' 0.7, and the text is then taken over
        // unchanged. OnnxCardClassifier is stricter: it refuses a BACK with these same numbers.
        QTest::newRow("BACK through card row") << "BACK" << 0.75f << 0.7f << 0.8f << "BACK";
        QTest::newRow("back under both, high back threshold") << "BACK" << 0.65f << 0.7f << 0.8f << "";
        // Not card notation: unread, however confident.
        QTest::newRow("ten as two digits") << "10h" << 0.99f << 0.7f << 0.5f << "";
        // The text is empty for labels that aren't a card, even at 0.99, so a class name can't end
        // up as a reading.
        QTest::newRow("rank only") << "A" << 0.99f << 0.7f << 0.5f << "";
        QTest::newRow("unknown suit") << "Ax" << 0.99f << 0.7f << 0.5f << "";
        QTest::newRow("three letters") << "Ahh" << 0.99f << 0.7f << 0.5f << "";
        QTest::newRow("empty label") << "" << 0.99f << 0.7f << 0.5f << "";
        QTest::newRow("class name") << "card" << 0.99f << 0.7f << 0.5f << "";
        // Card notation in another letter case is a card, as the classifier names it.
        QTest::newRow("lower-case rank") << "ah" << 0.9f << 0.7f << 0.5f << "ah";
        QTest::newRow("upper-case suit") << "TD" << 0.9f << 0.7f << 0.5f << "TD";
        QTest::newRow("lower-case ten, upper-case suit") << "tD" << 0.9f << 0.7f << 0.5f << "tD";
    }

    // Unlike cardText(), this settles the letter case: rank in capitals, suit in small letters, a
    // back as "back". Confidence plays no part.
    void cardNotation_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("notation");
        QTest::newRow("card") << "Ah" << "Ah";
        QTest::newRow("lower-case rank") << "ah" << "Ah";
        QTest::newRow("upper-case suit") << "KC" << "Kc";
        QTest::newRow("both cases wrong") << "tD" << "Td";
        QTest::newRow("BACK") << "BACK" << "back";
        QTest::newRow("Back") << "Back" << "back";
        QTest::newRow("ten as two digits") << "10h" << kNoLabel;
        QTest::newRow("rank only") << "a" << kNoLabel;
        QTest::newRow("unknown suit") << "ax" << kNoLabel;
        // Blanks are not trimmed off, so a label has to match from its first character.
        QTest::newRow("spaces") << " Ah" << kNoLabel;
        QTest::newRow("empty") << "" << kNoLabel;
    }
    void cardNotation()
    {
        QFETCH(QString, label);
        QFETCH(QString, notation);
        // No value, and not an empty string, marks a label that isn't notation, also for the empty
        // label.
        QCOMPARE(CardReadingRules::cardNotation(label),
                 notation == kNoLabel ? std::nullopt : std::optional<QString>(notation));
    }
    void cardText()
    {
        QFETCH(QString, label);
        QFETCH(float, confidence);
        QFETCH(float, clsMinConf);
        QFETCH(float, clsBackMinConf);
        QFETCH(QString, text);
        // The placeholder text is turned back into an absent label here; passed on as it is, it
        // would test an unknown label instead.
        const CardClassification classification{label == kNoLabel ? std::nullopt : std::optional<QString>(label),
                                                confidence};
        QCOMPARE(CardReadingRules::cardText(classification, clsMinConf, clsBackMinConf), text);
    }

    void stubsFindAndNameNothing()
    {
        QImage image(40, 60, QImage::Format_RGB32);
        image.fill(Qt::white);
        QVERIFY(StubCardDetector().detect(image).empty());
        const CardClassification none = StubCardClassifier().classify(image);
        QCOMPARE(none, (CardClassification{std::nullopt, 0}));
        // With both thresholds at 0 a confidence of 0 is enough, so the text stays empty only
        // because there is no label.
        QCOMPARE(CardReadingRules::cardText(none, 0.0f, 0.0f), QString());
    }
};

// The rules and stubs need no window system, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestCardReadingRules)
#include "test_card_reading_rules.moc"
