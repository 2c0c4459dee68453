/*
 * Table-driven checks of how amounts and stakes lines written as text become numbers. Each slot
 * ending in _data fills a table, and Qt Test runs the slot of the same name without that ending
 * once per row, fetching the columns by name. An unreadable amount is an empty optional, marked by
 * NaN in the table, whereas an unreadable big blind is 0.
 */
#include "recognition/reading/AmountParser.h"

#include <QtTest>

#include <limits>

using namespace quorvel;

namespace {
// A stand-in for "not an amount" in the data tables.
constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
} // namespace

class TestAmountParser : public QObject {
    Q_OBJECT

private slots:
    void parseAmount_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected"); // NaN: not an amount

        // Thousands versus decimal: only the digits after the last separator decide.
        QTest::newRow("comma thousands") << "12,500" << 12500.0;
        // Two digits after the last separator make it a decimal mark, giving 12.5, while the three
        // in the row above make it a thousands mark, giving 12500.
        QTest::newRow("comma decimal") << "12,50" << 12.5;
        QTest::newRow("european") << "1.234,56" << 1234.56;
        QTest::newRow("english") << "1,234.56" << 1234.56;
        QTest::newRow("point thousands") << "1.500" << 1500.0;
        QTest::newRow("small decimal") << "0.25" << 0.25;
        QTest::newRow("seat stack") << "1,060.90" << 1060.9;
        QTest::newRow("millions") << "1,234,567.89" << 1234567.89;
        QTest::newRow("point millions") << "1.234.567" << 1234567.0;
        QTest::newRow("one decimal comma") << "1,5" << 1.5;
        QTest::newRow("european one decimal") << "1.234,5" << 1234.5;
        // Four digits cannot be a thousands group, so the comma is a decimal mark.
        QTest::newRow("four decimals") << "12,5000" << 12.5;
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("leading zeros") << "007" << 7.0;
        QTest::newRow("leading point") << ".5" << 0.5;
        QTest::newRow("trailing point") << "5." << 5.0;
        QTest::newRow("zero comma") << "0,5" << 0.5;
        // Bad grouping is no amount rather than a guess.
        QTest::newRow("groups of one") << "1.2.3" << kNone;
        QTest::newRow("group of two") << "1,23,456" << kNone;
        QTest::newRow("long leading group") << "1234,567" << kNone;
        // Three digits after the point make it a thousands mark, and a grouped number cannot open
        // with 0, so this is refused and not read as 0.25.
        QTest::newRow("zero leading group") << "0.250" << kNone;
        QTest::newRow("no leading group") << ",500" << kNone;
        QTest::newRow("lone point") << "." << kNone;
        QTest::newRow("two points") << "1..5" << kNone;
        // Currency, spaces and suffixes.
        QTest::newRow("dollar") << "$1,250" << 1250.0;
        QTest::newRow("euro after") << "12 €" << 12.0;
        QTest::newRow("euro before spaced") << "€ 1.234,56" << 1234.56;
        QTest::newRow("padded") << "  42  " << 42.0;
        QTest::newRow("two currency signs") << "$$5" << kNone;
        QTest::newRow("signs on both ends") << "$5€" << kNone;
        QTest::newRow("thousands suffix") << "2.5K" << 2500.0;
        QTest::newRow("shortened with a currency") << "$1.2K" << 1200.0;
        QTest::newRow("shortened, decimal comma") << "12,5K" << 12500.0;
        // Before a suffix even three digits are decimals: 1.25 times 1000 is 1250, not 1250 times
        // 1000.
        QTest::newRow("shortened, three decimals") << "1.250K" << 1250.0;
        QTest::newRow("small k") << "250k" << 250000.0;
        QTest::newRow("millions suffix") << "€1.25M" << 1250000.0;
        QTest::newRow("suffix alone") << "K" << kNone;
        QTest::newRow("spaced suffix") << "2.5 K" << kNone;
        QTest::newRow("grouped and shortened") << "1,250.5K" << kNone;
        QTest::newRow("five digits shortened") << "12500K" << kNone;
        QTest::newRow("two suffixes") << "2KK" << kNone;
        // K counts in either case, but M must be upper case.
        QTest::newRow("small m is no suffix") << "2m" << kNone;
        QTest::newRow("big blinds unit") << "12 BB" << kNone;
        QTest::newRow("inner space") << "1 250" << kNone;
        QTest::newRow("no-break space") << "1\u00A0250" << kNone;
        QTest::newRow("minus") << "-5" << kNone;
        QTest::newRow("exponent") << "1e3" << kNone;
        QTest::newRow("label") << "Pot: 12" << kNone;
        QTest::newRow("blinds") << "1/2" << kNone;
        // Unicode classes these as digits and QChar::isDigit accepts them, so this row guards
        // against a digit check wider than 0 to 9.
        QTest::newRow("arabic-indic digits") << "\u0661\u0662" << kNone;
        QTest::newRow("empty") << "" << kNone;
        QTest::newRow("blank") << "   " << kNone;
        QTest::newRow("currency only") << "$" << kNone;
        // 400 nines exceed the largest double, about 1.8e308, and must give no amount rather than
        // infinity.
        QTest::newRow("out of range") << QString(400, u'9') << kNone;
    }
    void parseAmount()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        const std::optional<double> value = AmountParser::parseAmount(text);
        // NaN is unequal to itself, so isnan tells the two kinds of row apart where == could not.
        if (std::isnan(expected)) {
            QVERIFY2(!value, qPrintable(QStringLiteral("read as %1").arg(value.value_or(0))));
        } else {
            // QVERIFY leaves the slot on failure, so the dereference below never meets an empty
            // optional.
            QVERIFY(value);
            // For doubles QCOMPARE allows a tiny relative error, but an expected 0 leaves no
            // tolerance and must match exactly.
            QCOMPARE(*value, expected);
        }
    }

    void parseOptionalAmount()
    {
        QCOMPARE(AmountParser::parseOptionalAmount(std::nullopt), std::nullopt);
        QCOMPARE(AmountParser::parseOptionalAmount(QStringLiteral("12,500")), std::optional<double>(12500));
    }

    void parseBigBlind_data()
    {
        QTest::addColumn<QString>("blinds");
        QTest::addColumn<double>("expected");
        QTest::newRow("plain") << "1/2" << 2.0;
        QTest::newRow("currency") << "$0.5/$1" << 1.0;
        QTest::newRow("ante ignored") << "5/10/20" << 10.0;
        QTest::newRow("label before") << "Blinds: 10/20" << 20.0;
        QTest::newRow("spaced") << "1 / 2" << 2.0;
        QTest::newRow("thousands") << "1,000/2,000" << 2000.0;
        QTest::newRow("shortened") << "Blinds 1K/2K" << 2000.0;
        // The K stands after a space and starts a word, so it is no suffix: the result is 20, not
        // 20000.
        QTest::newRow("a word after the amount") << "10/20 Kings" << 20.0;
        QTest::newRow("decimal comma") << "0,25/0,50" << 0.5;
        QTest::newRow("single amount") << "2" << 0.0;
        // A big blind needs an amount before the slash too; the next row shows that a currency
        // sign alone does not count as one.
        QTest::newRow("leading slash") << "/2" << 0.0;
        QTest::newRow("sign before slash") << "$/2" << 0.0;
        // Each piece is filtered to its amount first: words and signs around it go.
        QTest::newRow("letters before the big blind") << "1/abc2" << 2.0;
        QTest::newRow("unit after") << "Blinds 10/20 BB" << 20.0;
        QTest::newRow("signs and currency code") << "NL $1/$2 USD" << 2.0;
        QTest::newRow("euro, decimal comma") << "\u20AC0,25/\u20AC0,50 EUR" << 0.5;
        QTest::newRow("ante after") << "Blinds 10/20 Ante 2" << 20.0;
        QTest::newRow("ante in brackets") << "Stakes: $0.50/$1.00 (ante $0.10)" << 1.0;
        QTest::newRow("words after") << "10/20 ante 5" << 20.0;
        QTest::newRow("trailing point") << "Blinds: 1/2." << 2.0;
        // Bad grouping makes the whole piece unreadable, so the result is 0 and not the leading 2.
        QTest::newRow("unreadable big blind") << "1/2.3.4" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void parseBigBlind()
    {
        QFETCH(QString, blinds);
        QFETCH(double, expected);
        QCOMPARE(AmountParser::parseBigBlind(blinds), expected);
    }

    void absentBlindsHaveNoBigBlind() { QCOMPARE(AmountParser::parseBigBlind(std::nullopt), 0.0); }
};

QTEST_GUILESS_MAIN(TestAmountParser)
#include "test_amount_parser.moc"
