/*
 * Pins the JSON form, equality and hash of the recognised table's value types, and which card
 * labels count as valid. The decoding tests pass JSON text through decodeJson, which turns a
 * failure in fromJson into an Expected whose error names the offending key. Running through the
 * tests is one rule: an absent optional and an empty or "0" string are different values, and
 * writing, reading and comparing must keep them apart.
 */
#include "recognition/types/RecognitionResult.h"

#include <QtTest>

using namespace quorvel;

namespace {
template <class T>
Expected<T> decodeJson(const char *json)
{
    // Parsed before Json::attempt, which covers only fromJson, so the rows must be well-formed
    // JSON that fails, if at all, on its keys.
    const Json::Value value = Json::Value::parse(json);
    return Json::attempt([&] { return T::fromJson(value); });
}
} // namespace

class TestTableState : public QObject {
    Q_OBJECT

private slots:
    void unnamedPlayerWritesOnlyNameAndCards()
    {
        const PlayerInfo player{QStringLiteral("Player"), std::nullopt, std::nullopt, {}};
        // Absent stack and bet are left out, not written as null, while an empty card list is
        // still written. Comparing the whole string also fixes the key order.
        QCOMPARE(QString::fromStdString(player.toJson().dump()), QStringLiteral(R"({"cards":[],"name":"Player"})"));
    }

    void playerRoundTrip()
    {
        const PlayerInfo player{"Ann_42", "1,060.90", "0", {Card{"Ah"}, Card{""}}};
        Expected<PlayerInfo> back = Json::attempt([&] { return PlayerInfo::fromJson(player.toJson()); });
        // QVERIFY leaves the test on failure, so the dereference below needs a decoded value.
        QVERIFY(back);
        QCOMPARE(*back, player);
    }

    void decode_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("failingKey"); // empty: decodes
        QTest::newRow("no cards") << R"({"name":"A"})" << "cards";
        QTest::newRow("null stack") << R"({"name":"A","stack":null,"cards":[]})" << "";
        // Amounts are text: a JSON number is refused, where null or a missing key reads as absent.
        QTest::newRow("numeric stack") << R"({"name":"A","stack":12,"cards":[]})" << "stack";
        QTest::newRow("card without raw") << R"({"name":"A","cards":[{}]})" << "cards[0]";
        QTest::newRow("boolean name") << R"({"name":true,"cards":[]})" << "name";
        QTest::newRow("unknown keys") << R"({"name":"A","cards":[],"seat":3})" << "";
    }
    void decode()
    {
        QFETCH(QString, json);
        QFETCH(QString, failingKey);
        Expected<PlayerInfo> player = decodeJson<PlayerInfo>(json.toUtf8().constData());
        QCOMPARE(player.hasValue(), failingKey.isEmpty());
        // Both rows that decode have no stack; a new decoding row with one would fail the last
        // check.
        if (!player)
            QVERIFY2(player.error().contains(failingKey), qPrintable(player.error()));
        else
            QVERIFY(!player->stack);
    }

    void tableInfoKeepsPresence()
    {
        Expected<TableInfo> table = decodeJson<TableInfo>(R"({"communityCards":[{"raw":"Ks"}],"pot":"","blinds":null})");
        QVERIFY(table);
        // QString() equals "", so this tells a present empty pot from an absent one.
        QCOMPARE(table->pot, std::optional<QString>(QString()));
        QVERIFY(!table->blinds);
        QCOMPARE(QString::fromStdString(table->toJson().dump()), QStringLiteral(R"({"communityCards":[{"raw":"Ks"}],"pot":""})"));
        // communityCards is required, even when the pot is there.
        QVERIFY(!decodeJson<TableInfo>(R"({"pot":"5"})"));
    }

    void equality()
    {
        RecognitionResult a;
        a.message = "Frame: OK";
        a.players = {PlayerInfo{"Player", "100", std::nullopt, {}}, PlayerInfo{"Player", std::nullopt, std::nullopt, {}}};
        a.detectedNotes = {"Pot=5", "Blinds=1/2"};
        RecognitionResult b = a;
        QCOMPARE(a, b);
        // The stacks differ, "100" against none, yet the ids match, so an id alone does not single
        // out a player.
        QCOMPARE(a.players[0].id(), a.players[1].id());

        b.players[0].bet = "0";
        QVERIFY(!(a == b)); // absent bet differs from "0"

        b = a;
        b.detectedNotes = {"Blinds=1/2", "Pot=5"};
        QVERIFY(!(a == b)); // notes keep their order

        b = a;
        b.table.pot = QString();
        QVERIFY(!(a == b)); // an empty pot is not an absent pot

        QVERIFY(!(Card{""} == Card{"back"}));
        // An unread card still counts as a card.
        QVERIFY(!(PlayerInfo{"A", {}, {}, {Card{""}}} == PlayerInfo{"A", {}, {}, {}}));
    }

    void hashFollowsEquality()
    {
        const PlayerInfo a{"A", "1", std::nullopt, {Card{"Ah"}}};
        PlayerInfo b = a;
        QCOMPARE(qHash(a), qHash(b));
        b.stack.reset();
        b.bet = "1";
        QVERIFY(qHash(a) != qHash(b)); // presence markers keep stack and bet apart
        QCOMPARE(qHash(Card{"Ah"}), qHash(QStringLiteral("Ah")));
    }

    void cardLabels_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ace of hearts") << "Ah" << true;
        QTest::newRow("ten") << "Td" << true;
        QTest::newRow("back") << "back" << true;
        // A ten is written with T, and matching is case-sensitive over the whole label.
        QTest::newRow("ten as 10") << "10h" << false;
        QTest::newRow("lower rank") << "ah" << false;
        QTest::newRow("Back") << "Back" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("trailing") << "Ahh" << false;
    }
    void cardLabels()
    {
        QFETCH(QString, label);
        QFETCH(bool, valid);
        QCOMPARE(isValidCardLabel(label), valid);
    }
};

QTEST_GUILESS_MAIN(TestTableState)
#include "test_table_state.moc"
