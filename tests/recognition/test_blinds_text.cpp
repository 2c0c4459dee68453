/*
 * Checks how a stakes line as read from the screen is repaired: brackets around the ante, letters
 * of the leading label, and currency signs mistaken for other characters. One table pairs each
 * reading with its settled text. Rows whose two columns are equal matter as much as the repairs,
 * since they mark where a guess would damage a correct line.
 */
#include "recognition/reading/BlindsText.h"

#include <QtTest>

using namespace quorvel;

class TestBlindsText : public QObject {
    Q_OBJECT

private slots:
    void settled_data()
    {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("settled");
        QTest::newRow("bracket read as a square one") << "Stakes: $1/$2 [ante $1)" << "Stakes: $1/$2 (ante $1)";
        QTest::newRow("bracket read as a C") << "Stakes: $1/$2 Cante $1)" << "Stakes: $1/$2 (ante $1)";
        // The closing bracket that remains shows that an opening one was lost; without either, as
        // in the plain ante row below, none is added.
        QTest::newRow("bracket lost") << "Stakes: $0.03/$0.05 ante $0.01)" << "Stakes: $0.03/$0.05 (ante $0.01)";
        QTest::newRow("brackets read right") << "Stakes: $1/$2 (ante $1)" << "Stakes: $1/$2 (ante $1)";
        QTest::newRow("an ante without brackets") << "Blinds 5.00/10.00 Ante 1.00" << "Blinds 5.00/10.00 Ante 1.00";
        // The C follows another letter, so it belongs to a word and is not a misread bracket.
        QTest::newRow("a C within a word") << "Stakes: $1/$2 xCante $1)" << "Stakes: $1/$2 xCante $1)";
        QTest::newRow("no ante") << "NL $1/$2 USD" << "NL $1/$2 USD";
        QTest::newRow("a label's letter read as another") << "llinds: 0.05/0.10" << "Blinds: 0.05/0.10";
        QTest::newRow("a label's letter read as a digit") << "B1inds: 50,00/100,00" << "Blinds: 50,00/100,00";
        QTest::newRow("a label's letter lost") << "takes: $1/$2 (ante $1)" << "Stakes: $1/$2 (ante $1)";
        QTest::newRow("a short label's letter lost, run into the amounts") << "L$1/$1 USD" << "NL $1/$1 USD";
        QTest::newRow("a short label run into the amounts") << "NL$5/$10 USD" << "NL $5/$10 USD";
        QTest::newRow("a word two letters off no label") << "Blanks: 1/2" << "Blanks: 1/2";
        QTest::newRow("bare amounts") << "1/1" << "1/1";
        // The ante's sign supports reading the 8 as a dollar sign, giving $1 and not 81.
        QTest::newRow("a blind's sign read as a digit") << "Stakes: $1/81 (ante $1)" << "Stakes: $1/$1 (ante $1)";
        QTest::newRow("both blinds' signs read wrong, the ante's right") << "Stakes: \u00A70.03/80.05 (ante $0.01)"
                                                                      << "Stakes: $0.03/$0.05 (ante $0.01)";
        // Here the ante supplies the sign, so each E becomes a pound sign.
        QTest::newRow("signs read as another currency's") << "Stakes: E500/E1K (ante \u00A3100)"
                                                          << "Stakes: \u00A3500/\u00A31K (ante \u00A3100)";
        QTest::newRow("no sign: an 8 is a digit") << "Blinds 5/80" << "Blinds 5/80";
        QTest::newRow("a sign on the small blind only: a 5 is a digit") << "Stakes: $25/50" << "Stakes: $25/50";
        QTest::newRow("a sign on the big blind only: an 8 is a digit") << "Blinds 80/$160" << "Blinds 80/$160";
    }
    void settled()
    {
        QFETCH(QString, read);
        QFETCH(QString, settled);
        // The comparison is exact, so spacing and letter case count as well.
        QCOMPARE(BlindsText::settled(read), settled);
    }
};

QTEST_GUILESS_MAIN(TestBlindsText)
#include "test_blinds_text.moc"
