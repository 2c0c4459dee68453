/*
 * Checks the conversions between floating-point numbers and text in Numbers: fixed decimals,
 * shortest text that reads back unchanged, and strict parsing. Formatting and parsing both have to
 * use a decimal point whatever the process locale says, so one test switches LC_NUMERIC for its
 * duration. The expected texts are exact, down to the last digit of the largest double.
 */
#include "common/Numbers.h"

#include <QtTest>

#include <clocale>
#include <limits>

using namespace quorvel;

class TestNumbers : public QObject {
    Q_OBJECT

private slots:
    void formatFixed_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one decimal") << 7.5 << 1 << "7.5";
        QTest::newRow("rounds") << 2.25 << 1 << "2.2"; // binary 2.25 is exact: ties to even, as printf
        QTest::newRow("two decimals") << 1234.5 << 2 << "1234.50";
        // Also an exact tie in binary, halfway between -0.12 and -0.13; the even digit 2 wins.
        QTest::newRow("negative") << -0.125 << 2 << "-0.12";
        QTest::newRow("no decimals") << 3.0 << 0 << "3";
        // The double nearest to 1e65 lies slightly below it, so its exact digits start with nines.
        // They are printed in full, without an exponent or padding zeros.
        QTest::newRow("above 10^64") << 1e65 << 1 << "99999999999999999209038626283633850822756121694230455365568299008.0";
        // 309 digits before the point, then the point and two decimals: 312 characters that the
        // result must have room for.
        QTest::newRow("largest double") << std::numeric_limits<double>::max() << 2
                                        << QStringLiteral("179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00");
    }
    void formatFixed()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(Numbers::formatFixed(value, decimals), expected);
    }

    // A Qt application takes LC_NUMERIC from the environment; nothing here may follow it.
    void ignoresProcessLocale()
    {
        const char *previous = std::setlocale(LC_NUMERIC, nullptr);
        // Copied because a later setlocale call may overwrite the text behind the returned
        // pointer.
        const std::string saved = previous ? previous : "C";
        // The second locale is tried only if the first is not installed. Both write a decimal
        // comma, which printf and strtod would follow.
        if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
            QSKIP("no locale with a decimal comma installed");
        QCOMPARE(Numbers::formatFixed(7.5, 1), QStringLiteral("7.5"));
        QCOMPARE(Numbers::parseDouble(u"7.5"), std::optional<double>(7.5));
        QCOMPARE(Numbers::formatShortest(0.1 + 0.08 * 3), QStringLiteral("0.33999999999999997"));
        // LC_NUMERIC belongs to the whole process, so the other tests would see the change too.
        std::setlocale(LC_NUMERIC, saved.c_str());
    }

    void shortestRoundTrips()
    {
        // The sum is not the double nearest to 0.34, so all 17 digits are needed to read the same
        // value back.
        QCOMPARE(Numbers::formatShortest(0.1 + 0.08 * 3), QStringLiteral("0.33999999999999997"));
        // Treated as a float: widened to double first, it would print as 0.8999999761581421.
        QCOMPARE(Numbers::formatShortest(0.9f), QStringLiteral("0.9"));
        QCOMPARE(float(Numbers::floatAsDecimalDouble(0.9f)), 0.9f);
        // The result is the double nearest to the decimal text 0.9, not the widened float, and the
        // line above shows that narrowing it gives the same float again.
        QCOMPARE(Numbers::floatAsDecimalDouble(0.9f), 0.9);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << "12" << true << 12.0;
        QTest::newRow("decimal") << "0.25" << true << 0.25;
        QTest::newRow("negative") << "-3.5" << true << -3.5;
        QTest::newRow("exponent") << "1e3" << true << 1000.0;
        // From here on the text is refused as a whole: no sign but a minus, no spaces, nothing
        // after the number and only ASCII digits. "3bb" does not yield 3.
        QTest::newRow("comma") << "7,5" << false << 0.0;
        QTest::newRow("plus sign") << "+3" << false << 0.0;
        QTest::newRow("space") << " 3" << false << 0.0;
        QTest::newRow("trailing text") << "3bb" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
        QTest::newRow("arabic digits") << QString::fromUtf8("\u0663") << false << 0.0;
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(double, expected);
        const std::optional<double> parsed = Numbers::parseDouble(text);
        QCOMPARE(parsed.has_value(), valid);
        // A refused text has no value to look at; the 0.0 in those rows only fills the column.
        if (valid)
            QCOMPARE(*parsed, expected);
    }
};

QTEST_GUILESS_MAIN(TestNumbers)
#include "test_numbers.moc"
