/*
 * Tests when a name's zone is read a second time and when the second reading replaces the first.
 * boxToReadAgain() gives the wider box if the name starts far enough inside its zone, and
 * nameReadAgain() then picks a token from what was read there, or none. Both work on plain
 * rectangles and tokens, so no image is needed.
 */
#include "recognition/reading/NameZoneReading.h"

#include <QtTest>

using namespace quorvel;

namespace {
// A name zone on the plate, 0.08 high: read again, it is widened by 0.048 on
// each side.
const Rect kZone{0.2, 0.7, 0.6, 0.08};

OCRToken token(const QString &text, double x, double width)
{
    return OCRToken{text, Rect{x, 0.7, width, 0.08}, 0.9f};
}

// Stands for "no name" in the rows, so that a missing result and a text can be compared as two
// strings.
const QString kAbsent = QStringLiteral("<absent>");
} // namespace

class TestNameZoneReading : public QObject {
    Q_OBJECT

private slots:
    void readAgainWhenTheNameStartsWellInside_data()
    {
        QTest::addColumn<double>("x"); // where the name's token starts; its 6 letters are 0.07 wide each
        QTest::addColumn<bool>("again");
        QTest::newRow("at the zone's left edge") << 0.2 << false;
        // The token starts 0.06 inside the zone, less than one letter of 0.07. The next row starts
        // 0.14 inside, exactly two letters.
        QTest::newRow("less than a letter inside") << 0.26 << false;
        QTest::newRow("two letters inside") << 0.34 << true;
    }
    void readAgainWhenTheNameStartsWellInside()
    {
        QFETCH(double, x);
        QFETCH(bool, again);
        const std::optional<Rect> box = NameZoneReading::boxToReadAgain(kZone, token(QStringLiteral("ker753"), x, 0.42));
        QCOMPARE(box.has_value(), again);
        if (box) {
            // The margin is added on both sides: x is 0.2 - 0.048 = 0.152 and the width 0.6 + 2 *
            // 0.048 = 0.696. The tolerance absorbs floating-point rounding.
            QVERIFY(std::abs(box->x - 0.152) < 1e-9 && std::abs(box->y - 0.652) < 1e-9);
            QVERIFY(std::abs(box->width - 0.696) < 1e-9 && std::abs(box->height - 0.176) < 1e-9);
        }
    }

    void takenWhenItEndsWithTheFirstReading_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("read"); // the second reading's token on the zone
        QTest::addColumn<QString>("taken");
        QTest::newRow("the lost letters read") << "ker753" << "poker753" << "poker753";
        // An equal text ends with the first reading too, but adds nothing, so no replacement is
        // reported.
        QTest::newRow("the same name again") << "vega" << "vega" << kAbsent;
        QTest::newRow("shorter") << "Roc18" << "Roc" << kAbsent;
        QTest::newRow("longer, ending otherwise") << "BaronJack45" << "BaronJacke45x" << kAbsent;
        QTest::newRow("no letters") << "7" << "20,647" << kAbsent;
    }
    void takenWhenItEndsWithTheFirstReading()
    {
        QFETCH(QString, first);
        QFETCH(QString, read);
        QFETCH(QString, taken);
        const std::vector<OCRToken> again = {token(read, 0.22, 0.56)};
        const std::optional<OCRToken> name =
            NameZoneReading::nameReadAgain(kZone, token(first, 0.4, 0.38), again, 0.3, 0.12);
        QCOMPARE(name ? name->text : kAbsent, taken);
    }

    void nothingOnTheZoneIsNoName()
    {
        // This text would be taken if it lay on the zone; at y 0.05 it lies far above it, so
        // position alone rules it out.
        const std::vector<OCRToken> far = {OCRToken{QStringLiteral("poker753"), Rect{0.1, 0.05, 0.3, 0.08}, 0.9f}};
        QVERIFY(!NameZoneReading::nameReadAgain(kZone, token(QStringLiteral("ker753"), 0.4, 0.38), far, 0.3, 0.12));
    }
};

QTEST_GUILESS_MAIN(TestNameZoneReading)
#include "test_name_zone_reading.moc"
