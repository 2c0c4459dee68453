/*
 * Checks the rules by which PotTextParser picks a pot amount out of recognised text, and by which
 * it picks and widens the image box to read. Qt Test pairs each slot with the function of the same
 * name ending in _data and runs the slot once per row, so a new case is normally just a new row.
 * The whole reading is tested through parsePotText, and the smaller steps are tested on their own
 * at their limits. Positions are fractions of the image, with y growing downwards. Rows share no
 * state, so their order does not matter.
 */
#include "recognition/reading/PotTextParser.h"

#include <cmath>

#include <QtTest>

using namespace quorvel;

namespace {
OCRToken token(const QString &text, double x, double midY, double width = 0.2, double height = 0.1)
{
    return OCRToken{text, Rect{x, midY - height / 2, width, height}, 0.9f};
}
using Tokens = std::vector<OCRToken>;
// Stands for an empty optional, so that one QString column can hold both outcomes and "no pot"
// stays distinct from a pot with empty text.
const QString kAbsent = QStringLiteral("<absent>");
QString orAbsent(const std::optional<QString> &text) { return text ? *text : kAbsent; }
} // namespace

// Needed before these types can be used in addColumn and QFETCH. The macro must stand outside any
// namespace, hence its place after the anonymous one.
Q_DECLARE_METATYPE(Tokens)
Q_DECLARE_METATYPE(quorvel::Rect)

class TestPotTextParser : public QObject {
    Q_OBJECT

private slots:
    void parsePotText_data()
    {
        QTest::addColumn<Tokens>("tokens");
        QTest::addColumn<QString>("pot");

        QTest::newRow("empty") << Tokens{} << kAbsent;
        QTest::newRow("total pot with spaced number")
            << Tokens{token("Total pot", 0.0, 0.5, 0.4), token("1 250", 0.45, 0.5)} << "1250";
        // The decimal comma survives: the result is cleaned text, not a converted number.
        QTest::newRow("only spaces are removed")
            << Tokens{token("Total pot", 0.0, 0.5, 0.4), token("12 500,00", 0.45, 0.5)} << "12500,00";
        QTest::newRow("no-break spaces removed")
            << Tokens{token("Pot", 0.0, 0.5), token("12\u00A0500", 0.25, 0.5)} << "12500";
        // Total labels first, whatever their place.
        QTest::newRow("total before pot")
            << Tokens{token("Pot", 0.0, 0.2), token("100", 0.25, 0.2), token("Total Pot", 0.0, 0.8, 0.3),
                      token("350", 0.35, 0.8)}
            << "350";
        // The 900 is wider (0.5 against 0.2) and would win if no label were recognised, so 75
        // proves that the label was used.
        QTest::newRow("total and pot in one line")
            << Tokens{token("Pot total", 0.0, 0.5, 0.3), token("75", 0.35, 0.5), token("900", 0.0, 0.9, 0.5)} << "75";
        // Upper labels first within one kind.
        QTest::newRow("upper pot label first")
            << Tokens{token("Side pot", 0.0, 0.8, 0.3), token("40", 0.35, 0.8), token("Pot", 0.0, 0.2),
                      token("60", 0.25, 0.2)}
            << "60";
        // The 5 is made narrow (0.05) and the 700 wide (0.5), so only a recognised label can give
        // 5. The next row uses the same layout to show the opposite.
        QTest::newRow("Pots is a pot label") << Tokens{token("Pots", 0.0, 0.5), token("5", 0.25, 0.5, 0.05),
                                                       token("700", 0.0, 0.9, 0.5)}
                                             << "5";
        QTest::newRow("Total alone is no label") << Tokens{token("Total", 0.0, 0.5), token("5", 0.25, 0.5, 0.05),
                                                           token("700", 0.0, 0.9, 0.5)}
                                                 << "700";
        // The only number is centred at 0.8, far from the "Total pot" line at 0.2, so the
        // preferred label yields nothing and the plain one is tried.
        QTest::newRow("label without value falls to the next")
            << Tokens{token("Total pot", 0.0, 0.2, 0.3), token("Pot", 0.0, 0.8), token("30", 0.25, 0.8)} << "30";
        // The label ends at 0.2, so the gaps are 0.1 to "120" and 0.4 to "999". The farther one
        // comes first in the list to show that order does not decide.
        QTest::newRow("nearer of two values")
            << Tokens{token("Pot", 0.0, 0.5), token("999", 0.6, 0.5), token("120", 0.3, 0.5)} << "120";
        // No label: the widest number, or by amount when widths are within 0.01.
        QTest::newRow("widest") << Tokens{token("50", 0.0, 0.3, 0.10), token("1 200", 0.0, 0.7, 0.30)} << "1200";
        QTest::newRow("wider first stays") << Tokens{token("1 200", 0.0, 0.7, 0.30), token("50", 0.0, 0.3, 0.10)}
                                           << "1200";
        // The widths differ by 0.005, which counts as equal, so the larger amount wins although
        // its token comes second.
        QTest::newRow("close widths by value") << Tokens{token("70", 0.0, 0.3, 0.300), token("75", 0.0, 0.7, 0.305)}
                                               << "75";
        QTest::newRow("close widths, larger first")
            << Tokens{token("75", 0.0, 0.3, 0.305), token("70", 0.0, 0.7, 0.300)} << "75";
        // In doubles 0.31 - 0.30 comes out slightly above 0.01, so a bare comparison with 0.01
        // would choose by width and give 80.
        QTest::newRow("widths exactly 0.01 apart by value")
            << Tokens{token("80", 0.0, 0.3, 0.31), token("90", 0.0, 0.7, 0.30)} << "90";
        QTest::newRow("widths just over 0.01 apart by width")
            << Tokens{token("80", 0.0, 0.3, 0.3101), token("90", 0.0, 0.7, 0.30)} << "80";
        QTest::newRow("equal keeps the earlier") << Tokens{token("80", 0.0, 0.3), token("80", 0.0, 0.7)} << "80";
        // The value is the shared amount reading: 1,200 is more than 950.
        QTest::newRow("thousands in tie-break") << Tokens{token("950", 0.0, 0.3), token("1,200", 0.0, 0.7)} << "1,200";
        // A number inside the label's own token is not extracted: the value has to be a separate
        // token.
        QTest::newRow("label and number in one token") << Tokens{token("Pot: 1,234", 0.0, 0.5, 0.5)} << kAbsent;
        QTest::newRow("words only") << Tokens{token("Dealer", 0.0, 0.5)} << kAbsent;
    }
    void parsePotText()
    {
        QFETCH(Tokens, tokens);
        QFETCH(QString, pot);
        QCOMPARE(orAbsent(PotTextParser::parsePotText(tokens)), pot);
    }

    // The label spans x 0.1…0.4 (right edge 0.4) on the line midY 0.5.
    void valueRightOfLabel_data()
    {
        // Row values must have exactly the column's type, which is why zero is written 0.0 here:
        // an int would fail Qt Test's type check.
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("midY");
        QTest::addColumn<bool>("found");
        QTest::newRow("just right") << 0.45 << 0.5 << true;
        // Boxes may overlap a little: a start up to 0.02 before the label's right edge is
        // accepted, and 0.03 is not.
        QTest::newRow("starts 0.02 left of the edge") << 0.38 << 0.5 << true;
        QTest::newRow("starts 0.03 left of the edge") << 0.37 << 0.5 << false;
        // The centres may differ by 0.12 either way, limit included (0.5 - 0.38 = 0.12).
        QTest::newRow("0.12 above") << 0.45 << 0.38 << true;
        QTest::newRow("0.12 below") << 0.45 << 0.62 << true;
        QTest::newRow("0.13 above") << 0.45 << 0.37 << false;
        QTest::newRow("left of the label") << 0.0 << 0.5 << false;
    }
    void valueRightOfLabel()
    {
        QFETCH(double, x);
        QFETCH(double, midY);
        QFETCH(bool, found);
        const OCRToken label = token("Pot", 0.1, 0.5, 0.3);
        QCOMPARE(PotTextParser::valueRightOfLabel(label, {token("42", x, midY)}).has_value(), found);
    }

    void valueRightOfLabelTakesTheSmallestGap()
    {
        const OCRToken label = token("Pot", 0.1, 0.5, 0.3);
        // The last two start at the same x, 0.01 before the label's edge, and lie equally far from
        // its line, so the earlier in the list must win. Their texts are words because this step
        // does not check that a token is numeric; callers have to pass numbers.
        const Tokens numbers = {token("far", 0.7, 0.5), token("overlapping", 0.39, 0.55), token("twin", 0.39, 0.45)};
        QCOMPARE(PotTextParser::valueRightOfLabel(label, numbers)->text, QStringLiteral("overlapping"));
        QVERIFY(!PotTextParser::valueRightOfLabel(label, {}));
    }

    void stripSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("space") << "1 250" << "1250";
        QTest::newRow("no-break") << "12\u00A0500" << "12500";
        QTest::newRow("narrow no-break") << "1\u202F000" << "1000";
        QTest::newRow("tab") << "1\t2" << "12";
        // Tabs and the no-break spaces go, but a line break is kept, so removing all whitespace
        // would fail here.
        QTest::newRow("line break stays") << "1\n2" << "1\n2";
        QTest::newRow("separators stay") << " 1.234,5 " << "1.234,5";
        QTest::newRow("only spaces") << " \u00A0 " << "";
    }
    void stripSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(PotTextParser::stripSpaces(text), stripped);
    }

    // Only the form of the text is judged: spaces between digits are allowed, while a leading
    // point, a currency sign or a letter rules the token out.
    void numericToken_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("numeric");
        QTest::newRow("digits") << "1250" << true;
        QTest::newRow("spaced") << "12 500,00" << true;
        QTest::newRow("narrow no-break") << "1\u202F000" << true;
        QTest::newRow("two points") << "1.2.3" << true; // a number to the eye; its value is 0
        QTest::newRow("leading point") << ".5" << false;
        QTest::newRow("currency") << "$1,250" << false;
        QTest::newRow("letter") << "12k" << false;
        QTest::newRow("empty") << "" << false;
    }
    void numericToken()
    {
        QFETCH(QString, text);
        QFETCH(bool, numeric);
        QCOMPARE(PotTextParser::isNumericToken(text), numeric);
    }

    void potBox_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QList<float>>("confidences");
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::newRow("most confident") << QStringList{"pot", "pot"} << QList<float>{0.6f, 0.9f} << 1;
        QTest::newRow("Pot counts") << QStringList{"Pot"} << QList<float>{0.5f} << 0;
        QTest::newRow("pot_total does not") << QStringList{"pot_total"} << QList<float>{0.9f} << -1;
        QTest::newRow("no label is no pot") << QStringList{""} << QList<float>{0.9f} << -1;
        // The minimum is inclusive. Both sides are the same float literal, 0.4f, so the equality
        // is exact.
        QTest::newRow("exactly at the minimum") << QStringList{"pot"} << QList<float>{0.4f} << 0;
        QTest::newRow("under the minimum") << QStringList{"pot"} << QList<float>{0.39f} << -1;
        // The card is the most confident but has the wrong label, and the equally confident "POT"
        // does not displace the earlier "pot".
        QTest::newRow("equal keeps the first") << QStringList{"card", "pot", "POT"} << QList<float>{0.99f, 0.7f, 0.7f} << 1;
    }
    void potBox()
    {
        QFETCH(QStringList, labels);
        QFETCH(QList<float>, confidences);
        QFETCH(int, chosen);
        std::vector<DetectedRect> detections;
        // Each box gets its own x (0, 0.1, 0.2), so the comparison below can tell which of two
        // equally confident boxes was chosen. An empty label in the table becomes a missing one.
        for (qsizetype i = 0; i < labels.size(); ++i)
            detections.push_back(DetectedRect{Rect{0.1 * double(i), 0, 0.1, 0.1}, confidences[i],
                                              labels[i].isEmpty() ? std::nullopt : std::optional<QString>(labels[i])});
        const std::optional<DetectedRect> box = PotTextParser::choosePotBox(detections, 0.4f);
        QCOMPARE(box.has_value(), chosen >= 0);
        if (box)
            QCOMPARE(*box, detections[size_t(chosen)]);
    }

    void readingBox_data()
    {
        QTest::addColumn<Rect>("detected");
        QTest::addColumn<Rect>("expected");
        // Each side grows by a tenth of the width: 0.2 gives 0.02, so x goes from 0.3 to 0.28 and
        // the width to 0.24. The height is not widened.
        QTest::newRow("inside") << Rect{0.3, 0.4, 0.2, 0.1} << Rect{0.28, 0.4, 0.24, 0.1};
        QTest::newRow("clipped at the top left") << Rect{0.01, -0.02, 0.5, 0.1} << Rect{0, 0, 0.56, 0.08};
        QTest::newRow("clipped at the bottom right") << Rect{0.6, 0.95, 0.4, 0.08} << Rect{0.56, 0.95, 0.44, 0.05};
        // Negative sizes are turned round first: 0.5 with width -0.2 spans 0.3 to 0.5, the same
        // box as in the first row.
        QTest::newRow("spanning the other way") << Rect{0.5, 0.5, -0.2, -0.1} << Rect{0.28, 0.4, 0.24, 0.1};
        QTest::newRow("over the left edge") << Rect{-0.08, 0.07, 0.84, 0.3} << Rect{0, 0.07, 1, 0.3};
        QTest::newRow("over the right edge") << Rect{0.3, 0.7, 0.75, 0.2} << Rect{0, 0.7, 1, 0.2};
        // The widened left edge, 1.2 - 0.01 = 1.19, is already past the image's end at 1, so the
        // width becomes 0 instead of negative.
        QTest::newRow("outside the image") << Rect{1.2, 0.4, 0.1, 0.1} << Rect{1.19, 0.4, 0, 0.1};
    }
    void readingBox()
    {
        QFETCH(Rect, detected);
        QFETCH(Rect, expected);
        const Rect box = PotTextParser::readingBox(detected);
        // Sums such as 0.3 - 0.02 are rounded in binary, so the sides are compared within a small
        // tolerance.
        const auto near = [](double a, double b) { return std::abs(a - b) < 1e-9; };
        QVERIFY2(near(box.x, expected.x) && near(box.y, expected.y) && near(box.width, expected.width)
                     && near(box.height, expected.height),
                 qPrintable(QStringLiteral("%1 %2 %3 %4").arg(box.x).arg(box.y).arg(box.width).arg(box.height)));
    }
};

// No GUI application is started, since the tests handle only text and numbers. The .moc include
// below is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestPotTextParser)
#include "test_pot_text_parser.moc"
