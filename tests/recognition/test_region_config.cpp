/*
 * Checks how the region layout is written to JSON and read back. Most tests take the default
 * layout, change one thing, send it through encode() or decode(), and compare the outcome with the
 * exact equality of OCRROIConfig or look for a key in the error. Failures arrive as an Expected
 * without a value, as Json::attempt wraps the conversions. The tests share no state and can run in
 * any order.
 */
#include "recognition/types/OCRROIConfig.h"

#include <QtTest>

using namespace quorvel;

namespace {
// Text that is not JSON and JSON that is not a layout both come back as an error, so callers need
// a single check.
Expected<OCRROIConfig> decode(const QByteArray &json)
{
    Expected<Json::Value> value = Json::parse(json);
    if (!value)
        return makeError(value.error());
    return Json::attempt([&] { return OCRROIConfig::fromJson(*value); });
}

QByteArray encode(const OCRROIConfig &config) { return Json::serialize(config.toJson()); }
} // namespace

class TestRegionConfig : public QObject {
    Q_OBJECT

private slots:
    void defaultLayoutRoundTripsBitExactly()
    {
        const OCRROIConfig config = OCRROIConfig::makeDefault();
        QCOMPARE(config.playerSlots.size(), std::size_t(9));
        const QByteArray text = encode(config);
        // Seat 3 starts at 0.1 + 0.08 * 3, which in doubles is 0.33999999999999997 and not 0.34.
        // The writer has to print enough digits for the same double to be read back.
        QVERIFY2(text.contains("0.33999999999999997"), text.constData());
        QVERIFY(text.contains("0.42000000000000004"));
        for (const char *key : {"tableROI", "boardArea", "blindsROI", "playerSlots", "heroNameROI", "heroStackROI", "heroBetROI"})
            QVERIFY2(text.contains(QByteArray("\"") + key + "\""), key);
        Expected<OCRROIConfig> back = decode(text);
        QVERIFY(back);
        // This comparison is the bit-exact one; the QCOMPARE of two doubles below it allows a
        // small difference.
        QCOMPARE(*back, config);
        QCOMPARE(back->playerSlots[3].area.y, 0.1 + 0.08 * 3);
    }

    // Seat k starts at 0.1 + 0.08 * k, so nine seats run from 0.1 to 0.74.
    void seatYs()
    {
        const double expected[] = {0.1, 0.18, 0.26, 0.33999999999999997, 0.42000000000000004, 0.5, 0.58, 0.66, 0.74};
        const OCRROIConfig config = OCRROIConfig::makeDefault();
        for (int k = 0; k < 9; ++k)
            QCOMPARE(config.playerSlots[k].area.y, expected[k]); // QCOMPARE on doubles is fuzzy…
        QVERIFY(config.playerSlots[3].area.y != 0.34); // …so the last bit is checked exactly
        QVERIFY(config.playerSlots[4].area.y != 0.42);
    }

    void equality()
    {
        const OCRROIConfig base = OCRROIConfig::makeDefault();
        OCRROIConfig other = base;
        other.tableROI.reset();
        QVERIFY(!(other == base)); // absent differs from the default rectangle

        // Each case starts again from the base, so that one difference alone makes the layouts
        // unequal.
        other = base;
        std::swap(other.playerSlots[0], other.playerSlots[1]);
        QVERIFY(!(other == base)); // seat order matters

        other = base;
        other.playerSlots[3].area.y = 0.34;
        QVERIFY(!(other == base)); // no tolerance
    }

    // An absent rectangle is written by leaving its key out, not as null. The reader accepts both
    // forms as absent.
    void optionalRectangles()
    {
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.blindsROI.reset();
        config.tableROI.reset();
        const QByteArray text = encode(config);
        QVERIFY(!text.contains("blindsROI"));
        QVERIFY(!text.contains("tableROI"));
        QVERIFY(!text.contains("null"));
        Expected<OCRROIConfig> back = decode(text);
        QVERIFY(back);
        QCOMPARE(*back, config);

        Json::Value withNull = config.toJson();
        withNull["blindsROI"] = nullptr;
        Expected<OCRROIConfig> fromNull = Json::attempt([&] { return OCRROIConfig::fromJson(withNull); });
        QVERIFY(fromNull);
        QVERIFY(!fromNull->blindsROI);
    }

    // A layout without seats is written as an empty array; the key itself stays.
    void emptySeatsAreValid()
    {
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.playerSlots.clear();
        const QByteArray text = encode(config);
        QVERIFY(text.contains("\"playerSlots\": []"));
        QCOMPARE(*decode(text), config);
    }

    // Each row damages one place of the default layout, and the error must name that place. Seats
    // are counted from zero, so "/playerSlots/2/area" is reported as "playerSlots[2]".
    void decodeFailures_data()
    {
        QTest::addColumn<QString>("edit"); // a JSON pointer to remove or replace
        QTest::addColumn<QString>("replacement"); // empty: remove
        QTest::addColumn<QString>("namedKey");
        QTest::newRow("no heroBetROI") << "/heroBetROI" << "" << "heroBetROI";
        QTest::newRow("null boardArea") << "/boardArea" << "null" << "boardArea";
        QTest::newRow("seat without area") << "/playerSlots/2/area" << "" << "playerSlots[2]";
        QTest::newRow("rect missing size") << "/boardArea" << "[[0.1, 0.2]]" << "boardArea";
        QTest::newRow("rect with text") << "/boardArea" << R"([[0.1, "0.2"], [0.3, 0.4]])" << "boardArea";
        QTest::newRow("rect with boolean") << "/boardArea" << "[[0.1, true], [0.3, 0.4]]" << "boardArea";
        QTest::newRow("rect as object") << "/heroNameROI" << R"({"x": 1})" << "heroNameROI";
        QTest::newRow("slots as object") << "/playerSlots" << "{}" << "playerSlots";
        QTest::newRow("short origin") << "/tableROI" << "[[0.1], [0.3, 0.4]]" << "tableROI";
    }
    void decodeFailures()
    {
        QFETCH(QString, edit);
        QFETCH(QString, replacement);
        QFETCH(QString, namedKey);
        Json::Value json = OCRROIConfig::makeDefault().toJson();
        const Json::Value::json_pointer pointer(edit.toStdString());
        // A member is erased through its parent: "/playerSlots/2/area" splits into the object at
        // "/playerSlots/2" and the key "area". A replacement is parsed as JSON first, so the text
        // "null" becomes a real null and not a string.
        if (replacement.isEmpty())
            json[pointer.parent_pointer()].erase(pointer.back());
        else
            json[pointer] = Json::Value::parse(replacement.toStdString());
        Expected<OCRROIConfig> config = Json::attempt([&] { return OCRROIConfig::fromJson(json); });
        QVERIFY(!config);
        QVERIFY2(config.error().contains(namedKey), qPrintable(config.error()));
    }

    // The extra keys "note" and "comment" are ignored, and the two optional rectangles may be
    // missing. The numbers are kept as written: origin (-0.5, 2), width 3, height 0.
    void unknownKeysAndLiteralNumbers()
    {
        Expected<OCRROIConfig> config = decode(R"({
            "boardArea": [[-0.5, 2], [3, 0]], "playerSlots": [{"area": [[0, 0], [1, 1]], "note": 1}],
            "heroNameROI": [[0, 0], [0, 0]], "heroStackROI": [[0, 0], [0, 0]], "heroBetROI": [[0, 0], [0, 0]],
            "comment": "hand-made"})");
        QVERIFY(config);
        QCOMPARE(config->boardArea, (Rect{-0.5, 2, 3, 0})); // nothing clamped
        QCOMPARE(config->playerSlots.size(), std::size_t(1));
    }

    // JSON has no infinity, and the JSON library would write null in its place, which a required
    // rectangle does not accept. The conversion therefore fails early and names the seat and
    // field.
    void nonFiniteFailsTheWrite()
    {
        OCRROIConfig config = OCRROIConfig::makeDefault();
        config.playerSlots[1].area.width = std::numeric_limits<double>::infinity();
        Expected<Json::Value> json = Json::attempt([&] { return config.toJson(); });
        QVERIFY(!json);
        QVERIFY2(json.error().contains("playerSlots[1].area"), qPrintable(json.error()));
    }
};

// Needs no window system: this main creates only a QCoreApplication.
QTEST_GUILESS_MAIN(TestRegionConfig)
#include "test_region_config.moc"
