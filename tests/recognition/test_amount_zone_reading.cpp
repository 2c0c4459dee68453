/*
 * Checks the second look at a bet zone whose first reading may be incomplete. boxToReadAgain
 * decides from the first tokens whether to read again and returns the widened box, and
 * amountReadAgain then picks an amount from the second reading's tokens or returns nothing. All
 * boxes use coordinates in which the seat's area runs from 0 to 1. The helpers build both token
 * lists around one zone, so a row varies little more than the text and the horizontal extent.
 */
#include "recognition/reading/AmountZoneReading.h"

#include <QtTest>

using namespace quorvel;

namespace {
// A bet zone at the top of a seat's area, 0.06 high: read again, it is widened
// by 0.036 on each side.
const Rect kZone{0.4, 0.1, 0.2, 0.06};

// Places the token at the zone's own top and height, so rows differ in text and horizontal fit
// alone. The zone spans 0.4 to 0.6.
OCRToken token(const QString &text, double x, double width)
{
    return OCRToken{text, Rect{x, 0.1, width, 0.06}, 0.9f};
}

using Tokens = std::vector<OCRToken>;
// The name and stack of the plate, far below the zone.
Tokens plate() { return {OCRToken{QStringLiteral("Ann"), Rect{0.3, 0.7, 0.3, 0.08}, 0.9f},
                         OCRToken{QStringLiteral("1,500"), Rect{0.35, 0.85, 0.2, 0.06}, 0.9f}}; }
// The plate's tokens are there in every case, so its "1,500" must never pass for the zone's
// amount. An empty first means that nothing was read on the zone.
Tokens withPlate(std::optional<OCRToken> first)
{
    Tokens tokens = plate();
    if (first)
        tokens.push_back(*first);
    return tokens;
}
// Lets a missing token be compared as a string; it must differ from every text the rows expect.
const QString kAbsent = QStringLiteral("<absent>");
} // namespace

// Qt needs these declarations to carry the types through QTest columns and QFETCH, and they must
// stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<OCRToken>)
Q_DECLARE_METATYPE(quorvel::Rect)

class TestAmountZoneReading : public QObject {
    Q_OBJECT

private slots:
    void readAgainWhenTheTokenFallsShort_data()
    {
        QTest::addColumn<std::optional<OCRToken>>("first"); // the area's token on the zone
        QTest::addColumn<bool>("again");
        QTest::newRow("no token") << std::optional<OCRToken>() << true;
        // As wide as the zone, so it is the text, not the width, that calls for another reading.
        QTest::newRow("a chip and its amount read as letters") << std::optional(token("CJA", 0.4, 0.2)) << true;
        QTest::newRow("an amount spanning the zone") << std::optional(token("1.00", 0.41, 0.18)) << false;
        QTest::newRow("an amount of three quarters of the zone") << std::optional(token("100", 0.45, 0.15)) << false;
        // Two characters over 0.1 are 0.05 each, and the left edge lies 0.1 inside the zone, so
        // something before them is missing.
        QTest::newRow("the tail of an amount split at its point") << std::optional(token("00", 0.5, 0.1)) << true;
        // Wide enough, yet its left edge lies more than one of its digits
        // (0.032 wide) inside the zone: its first digits went unread.
        QTest::newRow("an amount whose first digits were lost") << std::optional(token("8,083", 0.44, 0.16)) << true;
        // Five characters over 0.16 are 0.032 each, and both edges lie just 0.02 inside the zone,
        // so nothing is taken as lost.
        QTest::newRow("an amount less than a digit inside") << std::optional(token("1,234", 0.42, 0.16)) << false;
        // Its right edge more than a digit inside: its last digits went unread.
        QTest::newRow("an amount whose last digits were lost") << std::optional(token("1,00", 0.4, 0.15)) << true;
    }
    void readAgainWhenTheTokenFallsShort()
    {
        QFETCH(std::optional<OCRToken>, first);
        QFETCH(bool, again);
        const std::optional<Rect> box = AmountZoneReading::boxToReadAgain(kZone, withPlate(first), 0.3, 0.12);
        QCOMPARE(box.has_value(), again);
        if (box) {
            // The margin is 0.6 of the zone's height, 0.036 here: 0.4 and 0.1 move down to 0.364
            // and 0.064, and each size grows by 0.072. The tolerance absorbs binary rounding.
            QVERIFY(std::abs(box->x - 0.364) < 1e-9 && std::abs(box->y - 0.064) < 1e-9);
            QVERIFY(std::abs(box->width - 0.272) < 1e-9 && std::abs(box->height - 0.132) < 1e-9);
        }
    }

    void theRoomStaysInTheArea()
    {
        // This zone is 0.1 high, so the margin is 0.06. Unclipped, the box would run from 0.84 to
        // 1.06 across and from -0.08 to 0.14 down; the sides beyond the area are cut to 1 and 0.
        const std::optional<Rect> box =
            AmountZoneReading::boxToReadAgain(Rect{0.9, -0.02, 0.1, 0.1}, plate(), 0.3, 0.12);
        QVERIFY(box);
        QCOMPARE(box->minY(), 0.0);
        QCOMPARE(box->maxX(), 1.0);
        QVERIFY(std::abs(box->minX() - 0.84) < 1e-9 && std::abs(box->maxY() - 0.14) < 1e-9);
    }

    void takenWhenItSaysMore_data()
    {
        QTest::addColumn<std::optional<OCRToken>>("first");
        QTest::addColumn<QString>("read"); // the second reading's token on the zone
        QTest::addColumn<QString>("taken");
        const std::optional<OCRToken> none;
        QTest::newRow("nothing read before") << none << "2" << "2";
        QTest::newRow("letters read before") << std::optional(token("W0).", 0.45, 0.1)) << "400.00" << "400.00";
        // The second reading is an amount but has one character against three, so the first
        // reading stands. In these rows a new amount replaces an earlier text when it is longer.
        QTest::newRow("an amount shorter than the letters") << std::optional(token("CJA", 0.4, 0.2)) << "2" << kAbsent;
        QTest::newRow("part of a name") << std::optional(token("Roll938", 0.4, 0.2)) << "95" << kAbsent;
        QTest::newRow("the whole of a split amount") << std::optional(token("00", 0.5, 0.1)) << "1.00" << "1.00";
        QTest::newRow("the same amount again") << std::optional(token("722", 0.5, 0.1)) << "722" << kAbsent;
        // Equal length is not enough, even though the two readings disagree.
        QTest::newRow("another amount of the same length") << std::optional(token("8", 0.5, 0.1)) << "5" << kAbsent;
        QTest::newRow("part of the pot's line") << std::optional(token("Pot 5K", 0.4, 0.2)) << "5k" << kAbsent;
        QTest::newRow("no amount") << none << "Fold" << kAbsent;
    }
    void takenWhenItSaysMore()
    {
        QFETCH(std::optional<OCRToken>, first);
        QFETCH(QString, read);
        QFETCH(QString, taken);
        // The sign ends at 0.39, just left of the zone, and must be passed over for the token that
        // lies on it.
        const Tokens again = {OCRToken{QStringLiteral("$"), Rect{0.37, 0.1, 0.02, 0.06}, 0.5f},
                              OCRToken{read, Rect{0.41, 0.1, 0.18, 0.06}, 0.9f}};
        const std::optional<OCRToken> amount =
            AmountZoneReading::amountReadAgain(kZone, withPlate(first), again, 0.3, 0.12);
        QCOMPARE(amount ? amount->text : kAbsent, taken);
    }

    void aCardsIndexIsNoAmount_data()
    {
        QTest::addColumn<Rect>("card"); // one of the seat's cards
        QTest::addColumn<QString>("taken");
        // The zone lies over the card's corner, where the "10" stands.
        QTest::newRow("on a card") << Rect{0.35, 0.05, 0.2, 0.4} << kAbsent;
        // This card ends at 0.25, well left of the zone, so the same "10" counts as an amount.
        QTest::newRow("beside a card") << Rect{0.05, 0.05, 0.2, 0.4} << "10";
    }
    void aCardsIndexIsNoAmount()
    {
        QFETCH(Rect, card);
        QFETCH(QString, taken);
        const Tokens again = {OCRToken{QStringLiteral("10"), Rect{0.42, 0.1, 0.08, 0.06}, 0.9f}};
        // The plate leaves the zone without a first reading, so the card alone can rule the "10"
        // out.
        const std::optional<OCRToken> amount =
            AmountZoneReading::amountReadAgain(kZone, plate(), again, 0.3, 0.12, {card});
        QCOMPARE(amount ? amount->text : kAbsent, taken);
    }

    void noMatchingTokenIsNoAmount()
    {
        // A "2" is a readable amount, so it is refused here for its place far from the zone.
        const Tokens far = {OCRToken{QStringLiteral("2"), Rect{0.9, 0.9, 0.05, 0.05}, 0.9f}};
        QVERIFY(!AmountZoneReading::amountReadAgain(kZone, plate(), far, 0.3, 0.12));
    }
};

QTEST_GUILESS_MAIN(TestAmountZoneReading)
#include "test_amount_zone_reading.moc"
