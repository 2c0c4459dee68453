/*
 * Checks how text tokens that fall in one detected zone are merged into a single token. Each row
 * lays tokens on the stack's or the name's line and compares the texts that come out, in order,
 * with those expected. Fragments merge when they share the zone's line and the whole suits the
 * zone's kind; otherwise they stay separate tokens. The last test looks at the merged token's box
 * and confidence.
 */
#include "recognition/reading/ZoneTextJoining.h"

#include <QtTest>

using namespace quorvel;

namespace {
// A plate the other way up: the stack's line over the name's, each boxed by
// the model across the plate's width.
const DetectedRect kStackZone{Rect{0.25, 0.68, 0.5, 0.08}, 0.9f, QStringLiteral("stack")};
// Spans 0.80 to 0.88 down, clear of the stack's 0.68 to 0.76; both run from 0.25 to 0.75 across.
const DetectedRect kNameZone{Rect{0.25, 0.80, 0.5, 0.08}, 0.9f, QStringLiteral("Name")};

// A token on the name's line (top 0.81) or the stack's (top 0.69).
OCRToken onLine(const QString &text, double x, double width, double top)
{
    // With height 0.06, a top of 0.81 centres the token at 0.84, the middle of the name's zone.
    return OCRToken{text, Rect{x, top, width, 0.06}, 0.8f};
}
} // namespace

class TestZoneTextJoining : public QObject {
    Q_OBJECT

private slots:
    void joinsTheFragmentsOfOneText_data()
    {
        QTest::addColumn<std::vector<OCRToken>>("tokens");
        QTest::addColumn<QStringList>("texts"); // after joining, in token order
        const double name = 0.81, stack = 0.69;
        QTest::newRow("a name split where an i lost its dot")
            << std::vector{onLine("1,500", 0.4, 0.2, stack), onLine("sammi", 0.3, 0.2, name),
                           onLine("ke899", 0.52, 0.18, name)}
            << QStringList{"1,500", "sammike899"};
        // Position decides the order: "river_tilt_1" starts at 0.28 and "33" at 0.62, so the
        // digits go last though their token comes first.
        QTest::newRow("a name's last digits read apart, right to left in the tokens")
            << std::vector{onLine("33", 0.62, 0.08, name), onLine("river_tilt_1", 0.28, 0.33, name)}
            << QStringList{"river_tilt_133"};
        QTest::newRow("a stack split after its separator")
            << std::vector{onLine("4,", 0.3, 0.06, stack), onLine("970.18", 0.38, 0.2, stack)}
            << QStringList{"4,970.18"};
        // The gap is only 0.03, so closeness alone does not join an amount to a name.
        QTest::newRow("a bet drawn on the name's line")
            << std::vector{onLine("€9", 0.27, 0.06, name), onLine("maxLucky", 0.36, 0.3, name)}
            << QStringList{"€9", "maxLucky"};
        QTest::newRow("a stack and a word that make no amount")
            << std::vector{onLine("1,500", 0.3, 0.2, stack), onLine("Ann", 0.55, 0.1, stack)}
            << QStringList{"1,500", "Ann"};
        QTest::newRow("two amounts that make no name")
            << std::vector{onLine("12", 0.3, 0.1, name), onLine("36", 0.5, 0.1, name)} << QStringList{"12", "36"};
        // This token's centre, 0.875, is still inside the zone but 0.035 below that of "sammi".
        QTest::newRow("a fragment off the zone's line")
            << std::vector{onLine("sammi", 0.3, 0.2, name), OCRToken{"ke899", Rect{0.52, 0.845, 0.18, 0.06}, 0.8f}}
            << QStringList{"sammi", "ke899"};
        // The box starts inside the zone, but its centre is 0.7 + 0.09 = 0.79, past the right edge
        // at 0.75.
        QTest::newRow("a fragment centred beyond the zone")
            << std::vector{onLine("sammi", 0.3, 0.2, name), onLine("ke899", 0.7, 0.18, name)}
            << QStringList{"sammi", "ke899"};
    }
    void joinsTheFragmentsOfOneText()
    {
        QFETCH(std::vector<OCRToken>, tokens);
        QFETCH(QStringList, texts);
        QStringList read;
        for (const OCRToken &token : ZoneTextJoining::joined({kStackZone, kNameZone}, tokens))
            read << token.text;
        QCOMPARE(read, texts);
    }

    void theWholeSpansItsFragmentsAtTheLeastSureOnesConfidence()
    {
        // The tops differ by 0.01, so the expected box must take the upper top, 0.80, and the
        // lower bottom, 0.81 + 0.06 = 0.87.
        std::vector<OCRToken> tokens{onLine("sammi", 0.3, 0.2, 0.81), onLine("ke899", 0.52, 0.18, 0.80)};
        tokens[1].confidence = 0.5f;
        const std::vector<OCRToken> joined = ZoneTextJoining::joined({kNameZone}, tokens);
        QCOMPARE(joined.size(), std::size_t(1));
        const Rect &box = joined.front().box;
        // Edges are sums such as 0.52 + 0.18, which floating point may not hit exactly, hence the
        // tolerance.
        QVERIFY(std::abs(box.x - 0.3) < 1e-9 && std::abs(box.maxX() - 0.7) < 1e-9);
        QVERIFY(std::abs(box.y - 0.80) < 1e-9 && std::abs(box.maxY() - 0.87) < 1e-9);
        // The lower of 0.8 and 0.5, not their mean of 0.65.
        QCOMPARE(joined.front().confidence, 0.5f);
    }
};

QTEST_GUILESS_MAIN(TestZoneTextJoining)
#include "test_zone_text_joining.moc"
