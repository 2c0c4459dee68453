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
        QTest::newRow("bracket lost") << "Stakes: $0.03/$0.05 ante $0.01)" << "Stakes: $0.03/$0.05 (ante $0.01)";
        QTest::newRow("brackets read right") << "Stakes: $1/$2 (ante $1)" << "Stakes: $1/$2 (ante $1)";
        QTest::newRow("an ante without brackets") << "Blinds 5.00/10.00 Ante 1.00" << "Blinds 5.00/10.00 Ante 1.00";
        QTest::newRow("a C within a word") << "Stakes: $1/$2 xCante $1)" << "Stakes: $1/$2 xCante $1)";
        QTest::newRow("no ante") << "NL $1/$2 USD" << "NL $1/$2 USD";
    }
    void settled()
    {
        QFETCH(QString, read);
        QFETCH(QString, settled);
        QCOMPARE(BlindsText::settled(read), settled);
    }
};

QTEST_GUILESS_MAIN(TestBlindsText)
#include "test_blinds_text.moc"
