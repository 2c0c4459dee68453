// Card labels and the per-card lists beside card boxes.
#include "annotator/cards/CardArrays.h"
#include "annotator/cards/CardLabels.h"

#include <QtTest>

using namespace quorvel;

namespace {

// "a,,c" ↔ {"a", none, "c"}; "-" is a missing list.
std::optional<OptionalStrings> listFrom(const QString &text)
{
    if (text == "-")
        return std::nullopt;
    OptionalStrings list;
    // Splitting an empty string gives one empty part, so without this return "" would become a
    // list of one none instead of an empty list.
    if (text.isEmpty())
        return list;
    for (const QString &entry : text.split(','))
        list.push_back(entry.isEmpty() ? std::nullopt : std::optional<QString>(entry));
    return list;
}

// The way back from listFrom, so that a failed comparison prints readable text. A none and an
// empty string both print as nothing, and so an empty list and a list of one none both give "";
// only a missing list gives "-".
QString textOf(const std::optional<OptionalStrings> &list)
{
    if (!list)
        return "-";
    QStringList parts;
    for (const auto &entry : *list)
        parts << entry.value_or(QString());
    return parts.join(',');
}

} // namespace

// Qt Test runs each slot once per row of the _data slot of the same name; allLabels has no such
// slot and runs once.
class TestAnnotatorCards : public QObject {
    Q_OBJECT

private slots:
    // The rows fit one rule: trim, turn any casing of "back" into "back", otherwise join the first
    // character in upper case to the last in lower case. "Ace" gives A and e, and a lone "a" is
    // both first and last, hence "Aa".
    void normalizer_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("spaces around") << "  as " << "As";
        QTest::newRow("upper suit") << "KS" << "Ks";
        QTest::newRow("lower rank") << "kD" << "Kd";
        QTest::newRow("BACK") << "BACK" << "back";
        QTest::newRow("Back and a newline") << "Back\n" << "back";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("spaces only") << "   " << "";
        QTest::newRow("one character") << "a" << "Aa";
        // Keeps 1 and h and drops the 0. The result is no card: validity expects "1h" to be
        // refused.
        QTest::newRow("ten") << "10h" << "1h";
        QTest::newRow("space inside") << "A h" << "Ah";
        QTest::newRow("word") << "Ace" << "Ae";
        // The last letter here is two code units, e and its accent. Taking one unit from the end
        // would give Q with a bare accent.
        QTest::newRow("a combining mark stays with its letter") << "qe\u0301" << "Qe\u0301";
    }
    void normalizer()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(normalizeCardLabel(input), expected);
    }

    // Labels are judged as they stand, without normalizing first: "Ahh" and "10h" fail, although
    // letter case does not matter.
    void validity_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ace of hearts") << "Ah" << true;
        QTest::newRow("lower case") << "kd" << true;
        QTest::newRow("ten as T") << "Tc" << true;
        QTest::newRow("back any case") << "BACK" << true;
        QTest::newRow("ten as 10") << "10h" << false;
        QTest::newRow("one") << "1h" << false;
        QTest::newRow("no suit") << "A" << false;
        QTest::newRow("suit x") << "Ax" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing text") << "Ahh" << false;
    }
    void validity()
    {
        QFETCH(QString, label);
        QFETCH(bool, valid);
        QCOMPARE(isValidCardLabel(label), valid);
    }

    // The order runs rank by rank from ace to two, four suits each, spades first and clubs last.
    // So the kings start at 4, the two of clubs is at 12 * 4 + 3 = 51, and "back" follows as entry
    // 53.
    void allLabels()
    {
        const QStringList &labels = allCardLabels();
        QCOMPARE(labels.size(), 53);
        QCOMPARE(labels.first(), QStringLiteral("As"));
        QCOMPARE(labels.at(4), QStringLiteral("Ks"));
        QCOMPARE(labels.at(51), QStringLiteral("2c"));
        QCOMPARE(labels.last(), QStringLiteral("back"));
        QCOMPARE(QSet<QString>(labels.begin(), labels.end()).size(), 53);
        for (const QString &label : labels)
            QVERIFY2(isValidCardLabel(label), qPrintable(label));
    }

    // Every list ends with one entry per box: missing ones made, short ones
    // padded, long ones cut; entries in place stay.
    void alignPlayerLists_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("hashes");
        QTest::addColumn<QString>("expectedLabels");
        QTest::addColumn<QString>("expectedHashes");
        QTest::newRow("missing lists") << 2 << "-" << "-" << "," << ",";
        QTest::newRow("long list cut") << 2 << "Ah,Kd" << "h1,h2,h3,h4" << "Ah,Kd" << "h1,h2";
        QTest::newRow("short list padded") << 3 << "Ah" << "" << "Ah,," << ",,";
        // Expecting "" rather than "-" for the hashes means a missing list is created even when
        // there are no boxes.
        QTest::newRow("no boxes") << 0 << "Ah" << "-" << "" << "";
    }
    void alignPlayerLists()
    {
        QFETCH(int, boxes);
        QFETCH(QString, labels);
        QFETCH(QString, hashes);
        QFETCH(QString, expectedLabels);
        QFETCH(QString, expectedHashes);
        PlayerHypothesis h;
        h.cardsRects.assign(std::size_t(boxes), Rect{0.1, 0.1, 0.2, 0.3});
        h.cardsLabels = listFrom(labels);
        h.cardsHashes = listFrom(hashes);
        CardArrays::align(h);
        QCOMPARE(textOf(h.cardsLabels), expectedLabels);
        QCOMPARE(textOf(h.cardsHashes), expectedHashes);
        // The test sets neither of these lists, so align itself has to bring them to length.
        QCOMPARE(h.cardsCrops->size(), std::size_t(boxes));
        QCOMPARE(h.cardsSuggested->size(), std::size_t(boxes));
    }

    void trimBoardLists_data()
    {
        QTest::addColumn<int>("boxes");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("labels");
        QTest::addColumn<QString>("expected");
        QTest::newRow("last two of five removed") << 3 << 3 << "Ah,Kd,Qs,Jc,Th" << "Ah,Kd,Qs";
        QTest::newRow("missing list") << 2 << 2 << "-" << ",";
        QTest::newRow("all removed") << 0 << 0 << "Ah,Kd" << "";
    }
    void trimBoardLists()
    {
        QFETCH(int, boxes);
        QFETCH(int, count);
        QFETCH(QString, labels);
        QFETCH(QString, expected);
        DatasetManifest::Table table;
        // The boxes are already down to their new number when trimBoard runs; the labels still
        // have the old length, five against three in the first row.
        table.boardCardsRects = std::vector<Rect>(std::size_t(boxes), Rect{0.1, 0.1, 0.2, 0.3});
        table.boardCardsLabels = listFrom(labels);
        CardArrays::trimBoard(table, std::size_t(count));
        QCOMPARE(textOf(table.boardCardsLabels), expected);
        QCOMPARE(table.boardCardsHashes->size(), std::size_t(count));
    }
};

// Strings and lists need no widgets, so the test runs without a GUI application or a display.
QTEST_GUILESS_MAIN(TestAnnotatorCards)
#include "test_annotator_cards.moc"
