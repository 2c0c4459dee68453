/*
 * Checks how a recognised table becomes a strategy recommendation, first one step at a time and
 * then through whole models. Table-driven rows build a small RecognitionResult from card and
 * amount texts, and the static steps are compared separately: context and features, encoding to
 * floats, reading a model's output, and turning a label into an action. The later tests write
 * model files to a temporary directory, open them with Engine::create and call recommend, so all
 * the steps run together. That directory and the default model are shared by the whole test object
 * and must be set up before any test that loads a model.
 */
#include "common/Numbers.h"
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "support/TestModels.h"

#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace quorvel;
using Engine = XGBoostStrategyEngine;

// QTest identifies the type of a data column through Qt's meta-type system, so the project's own
// types used with addColumn and QFETCH are declared here. A new column of another own type needs
// the same.
Q_DECLARE_METATYPE(RecognitionResult)
Q_DECLARE_METATYPE(Engine::Output)
Q_DECLARE_METATYPE(PokerAction)
Q_DECLARE_METATYPE(TestModels::StrategySpec)

// QVERIFY2 builds its message even when the check passes.
#define QVERIFY_EXPECTED(expected) \
    QVERIFY2(expected, qPrintable((expected) ? QString() : (expected).error()))

namespace {

// The texts are wrapped as they are, without any check. Rows rely on this to pass in labels such
// as "back", "" or "1Os", which the engine has to sort out itself.
std::vector<Card> cards(const QStringList &texts)
{
    std::vector<Card> out;
    for (const QString &text : texts)
        out.push_back(Card{text});
    return out;
}

// A table seen from seat 0, with `others` more seats.
RecognitionResult table(const QStringList &hero, const QStringList &board = {},
                        std::optional<QString> pot = std::nullopt, std::optional<QString> stack = std::nullopt,
                        std::optional<QString> blinds = std::nullopt, int others = 1)
{
    // The hero is pushed first, so seat 0 is the hero in each table built here. The other seats
    // have neither stack nor cards, so any amount or card in the features comes from the hero or
    // the board. The player count is 1 + others: the default gives 2, and others = 5 gives 6.
    RecognitionResult result;
    PlayerInfo player;
    player.name = QStringLiteral("Hero");
    player.stack = stack;
    player.cards = cards(hero);
    result.players.push_back(player);
    for (int i = 0; i < others; ++i)
        result.players.push_back(PlayerInfo{QStringLiteral("Player"), std::nullopt, std::nullopt, {}});
    result.table.communityCards = cards(board);
    result.table.pot = pot;
    result.table.blinds = blinds;
    return result;
}

// "name=value" for each feature, values as written (texts as they are).
QStringList written(const Engine::Features &features)
{
    // The text also shows which type the feature holds: quotes for a string, a bare number for an
    // integer, a trailing "d" for a double. So players_active=2 and pot_bb=15d differ in kind, and
    // a feature that changed from integer to double would fail even with an equal value.
    QStringList out;
    for (const Engine::Feature &feature : features) {
        QString value;
        if (const QString *text = std::get_if<QString>(&feature.value))
            value = QLatin1Char('"') + *text + QLatin1Char('"');
        else if (const qint64 *integer = std::get_if<qint64>(&feature.value))
            value = QString::number(*integer);
        else
            value = Numbers::formatShortest(std::get<double>(feature.value)) + QLatin1Char('d');
        out.append(feature.name + QLatin1Char('=') + value);
    }
    return out;
}

// Builds the expected list in the same form as written(), in the exact order the engine must
// produce. The board holds five ranks followed by five suits, not rank and suit pairs: {"Q", "2",
// "", "", "", "s", "c"} stands for Qs and 2c in the first two places.
QStringList features(const char *street, int players, const char *pot, const char *stack, QStringList hero,
                     int suited, int pair, QStringList board)
{
    // Padding with empty strings lets a row leave out trailing blanks or pass {} for an empty
    // board, and keeps the indexing below within the list. Anything beyond 4 hero or 10 board
    // entries would be cut off silently.
    hero.resize(4);
    board.resize(10);
    QStringList out = {QStringLiteral("street=\"%1\"").arg(QLatin1String(street)),
                       QStringLiteral("players_active=%1").arg(players),
                       QStringLiteral("pot_bb=%1d").arg(QLatin1String(pot)),
                       QStringLiteral("eff_stack_bb=%1d").arg(QLatin1String(stack))};
    const char *heroNames[] = {"rank1", "rank2", "suit1", "suit2"};
    for (int i = 0; i < 4; ++i)
        out.append(QStringLiteral("%1=\"%2\"").arg(QLatin1String(heroNames[i]), hero[i]));
    out.append(QStringLiteral("is_suited=%1").arg(suited));
    out.append(QStringLiteral("is_pair=%1").arg(pair));
    for (int i = 0; i < 5; ++i)
        out.append(QStringLiteral("b%1_rank=\"%2\"").arg(i + 1).arg(board[i]));
    // Suits start at index 5, so b1_suit is board[5] and b5_suit is board[9].
    for (int i = 0; i < 5; ++i)
        out.append(QStringLiteral("b%1_suit=\"%2\"").arg(i + 1).arg(board[5 + i]));
    return out;
}

// The entries keep the order given, which matters for rows about equal probabilities. The keys are
// stored as strings, in contrast to the integer keys that some rows add by hand. Without a label,
// classLabel stays as a default Output has it.
Engine::Output textTable(std::vector<std::pair<QString, double>> entries, std::optional<QString> label = {})
{
    Engine::Output output;
    for (auto &[key, probability] : entries)
        output.classProbability.emplace_back(key, probability);
    if (label)
        output.classLabel = *label;
    return output;
}

} // namespace

// QtTest runs initTestCase before the other slots, and calls a slot once for each row of the slot
// of the same name ending in _data. A failed check returns from the current slot only, so later
// rows still run.
class TestStrategyEngine : public QObject {
    Q_OBJECT

private:
    // The directory is removed with the test object, so model files written by one test stay
    // readable for all later ones.
    QTemporaryDir m_dir;
    QString m_model; // the default trained model
    int m_counter = 0;
    // A fresh number for each call keeps the tests from overwriting each other's models. The first
    // name is strategy1.json, which cannot clash with the default strategy.json.
    QString nextName() { return QStringLiteral("strategy%1.json").arg(++m_counter); }

private slots:
    // A failure here makes QtTest skip the test slots, so none of them runs without a valid
    // directory. The default model is made once because the tests only read it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_model = TestModels::makeStrategy(m_dir.path(), QStringLiteral("strategy.json"));
    }

    void strategyFeatures_data()
    {
        QTest::addColumn<RecognitionResult>("result");
        QTest::addColumn<QStringList>("expected");

        // With a single card there is nothing to compare, so both is_suited and is_pair are 0 and
        // the second rank and suit stay empty.
        QTest::newRow("one hero card")
            << table({"Ah"}) << features("preflop", 2, "0", "0", {"A", "", "h", ""}, 0, 0, {});
        QTest::newRow("pair")
            << table({"Kd", "Kc"}) << features("preflop", 2, "0", "0", {"K", "K", "d", "c"}, 0, 1, {});
        // Labels are read in card notation's letter case first; a label that is
        // not card notation then counts as unread, as in the rule advice.
        QTest::newRow("lower-case labels read, misread labels unread")
            << table({"Kd", "kc", "10h"}, {"qs", "1Os", "Qs"})
            << features("flop", 2, "0", "0", {"K", "K", "d", "c"}, 0, 1, {"Q", "Q", "", "", "", "s", "s"});
        // Only the first two hero cards count: 9h appears nowhere in the features.
        QTest::newRow("suited")
            << table({"Ah", "Th", "9h"}) << features("preflop", 2, "0", "0", {"A", "T", "h", "h"}, 1, 0, {});
        // Unreadable labels are dropped and the rest close up, so 2c moves from the fourth place
        // to b2. The street follows the number of readable cards, and two of them already count as
        // a flop.
        QTest::newRow("two readable board cards: flop")
            << table({"Ah", "Kd"}, {"Qs", "back", "", "2c"})
            << features("flop", 2, "0", "0", {"A", "K", "h", "d"}, 0, 0, {"Q", "2", "", "", "", "s", "c"});
        QTest::newRow("four board cards: turn")
            << table({"Ah", "Kd"}, {"Qs", "Jc", "Th", "9d"})
            << features("turn", 2, "0", "0", {"A", "K", "h", "d"}, 0, 0,
                        {"Q", "J", "T", "9", "", "s", "c", "h", "d", ""});
        // More than five cards still mean the river, and 7h, the sixth, is left out.
        QTest::newRow("six board cards: river, first five used")
            << table({"Ah", "Kd"}, {"Qs", "Jc", "Th", "9d", "8s", "7h"})
            << features("river", 2, "0", "0", {"A", "K", "h", "d"}, 0, 0,
                        {"Q", "J", "T", "9", "8", "s", "c", "h", "d", "s"});
        // The big blind is the number after the slash: 30 / 2 = 15 and 200 / 2 = 100. Five other
        // seats and the hero make 6 players.
        QTest::newRow("amounts in big blinds")
            << table({"Ah", "Kd"}, {}, "30", "200", "1/2", 5)
            << features("preflop", 6, "15", "100", {"A", "K", "h", "d"}, 0, 0, {});
        // Commas and the dollar sign are ignored when amounts are read: 1500 / 20 = 75 and 12000 /
        // 20 = 600.
        QTest::newRow("thousands separators")
            << table({"Ah", "Kd"}, {}, "1,500", "$12,000", "10/20")
            << features("preflop", 2, "75", "600", {"A", "K", "h", "d"}, 0, 0, {});
        // Without a big blind there is nothing to divide by, so both amounts become 0 instead of
        // staying in chips.
        QTest::newRow("blinds absent: amounts 0")
            << table({"Ah", "Kd"}, {}, "30", "200", std::nullopt)
            << features("preflop", 2, "0", "0", {"A", "K", "h", "d"}, 0, 0, {});
        QTest::newRow("blinds without a slash: amounts 0")
            << table({"Ah", "Kd"}, {}, "30", "200", "2")
            << features("preflop", 2, "0", "0", {"A", "K", "h", "d"}, 0, 0, {});
        // Pot and stack are read independently, so an unreadable pot does not cost the stack its
        // value of 200 / 2 = 100.
        QTest::newRow("pot not an amount: pot 0, stack kept")
            << table({"Ah", "Kd"}, {}, "1.2.3", "200", "1/2")
            << features("preflop", 2, "0", "100", {"A", "K", "h", "d"}, 0, 0, {});
    }

    void strategyFeatures()
    {
        QFETCH(RecognitionResult, result);
        QFETCH(QStringList, expected);
        // The context for seat 0 is worked out first because strategyFeatures takes it along with
        // the result.
        const Engine::Context context = Engine::strategyContext(result, 0);
        QCOMPARE(written(Engine::strategyFeatures(result, context)), expected);
    }

    void encoding_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<float>("expected"); // NaN = missing
        // NaN marks a missing value, which is how XGBoost treats it by default. An unread card
        // must not become 0, since 0 is already the code for spades and for preflop.
        const float missing = std::nanf("");
        QTest::newRow("preflop") << "street" << "preflop" << 0.0f;
        QTest::newRow("flop") << "street" << "flop" << 1.0f;
        QTest::newRow("turn") << "street" << "turn" << 2.0f;
        QTest::newRow("river") << "street" << "river" << 3.0f;
        QTest::newRow("ace") << "rank1" << "A" << 14.0f;
        QTest::newRow("king") << "b3_rank" << "K" << 13.0f;
        QTest::newRow("queen") << "rank2" << "Q" << 12.0f;
        QTest::newRow("jack") << "rank2" << "J" << 11.0f;
        QTest::newRow("ten") << "rank2" << "T" << 10.0f;
        QTest::newRow("nine") << "rank2" << "9" << 9.0f;
        QTest::newRow("two") << "b5_rank" << "2" << 2.0f;
        QTest::newRow("spades") << "suit1" << "s" << 0.0f;
        QTest::newRow("hearts") << "b1_suit" << "h" << 1.0f;
        QTest::newRow("diamonds") << "suit2" << "d" << 2.0f;
        QTest::newRow("clubs") << "b5_suit" << "c" << 3.0f;
        QTest::newRow("empty rank") << "rank2" << "" << missing;
        QTest::newRow("empty suit") << "b4_suit" << "" << missing;
        // The digits 2 to 9 stand for themselves, but "1" is no rank. It has to come out as
        // missing and not as 1.
        QTest::newRow("unknown rank") << "rank1" << "1" << missing;
        QTest::newRow("unknown suit") << "suit1" << "x" << missing;
    }

    void encoding()
    {
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(float, expected);
        const float actual = Engine::encode(Engine::Feature{name, text});
        // NaN is unequal to itself, so missing values are tested with isnan and the others by
        // comparison.
        if (std::isnan(expected))
            QVERIFY2(std::isnan(actual), qPrintable(QString::number(actual)));
        else
            QCOMPARE(actual, expected);
        // Integers and doubles are passed on as floats without any table. These two checks do not
        // depend on the row and repeat for each one.
        QCOMPARE(Engine::encode(Engine::Feature{QStringLiteral("is_pair"), qint64(1)}), 1.0f);
        QCOMPARE(Engine::encode(Engine::Feature{QStringLiteral("pot_bb"), 7.5}), 7.5f);
    }

    void readingOutput_data()
    {
        QTest::addColumn<Engine::Output>("output");
        QTest::addColumn<std::optional<double>>("threshold");
        QTest::addColumn<PokerAction>("action");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("reason");

        const auto raiseCall = textTable({{"raise", 0.6}, {"call", 0.4}}, QStringLiteral("raise"));
        QTest::newRow("probability table") << raiseCall << std::optional<double>() << PokerAction::raise << 0.6
                                           << "ML policy";
        // 0.6 lies below 0.7, which changes only the reason. The action and its confidence are
        // still reported.
        QTest::newRow("below the threshold: low confidence, same action")
            << raiseCall << std::optional(0.7) << PokerAction::raise << 0.6 << "ML policy (low confidence)";
        QTest::newRow("equal to the threshold is not low")
            << raiseCall << std::optional(0.6) << PokerAction::raise << 0.6 << "ML policy";
        // A later entry has to be strictly better to replace the best one so far, so call at 0.45
        // stays ahead of raise at 0.45.
        QTest::newRow("equal best: the first met")
            << textTable({{"call", 0.45}, {"fold", 0.1}, {"raise", 0.45}}) << std::optional<double>()
            << PokerAction::call << 0.45 << "ML policy";
        QTest::newRow("the table wins over classLabel")
            << textTable({{"fold", 0.2}, {"bet", 0.8}}, QStringLiteral("fold")) << std::optional<double>()
            << PokerAction::bet << 0.8 << "ML policy";

        // Integer keys name no action, so the probabilities are set aside and classLabel is used.
        // Its value 2 becomes the text "2", which gives wait. An answer taken from the label has
        // confidence 1.0, well above the threshold of 0.5, so no low-confidence remark appears.
        Engine::Output integers;
        integers.classProbability = {{qint64(0), 0.1}, {qint64(1), 0.2}, {qint64(2), 0.7}};
        integers.classLabel = qint64(2);
        QTest::newRow("integer labels: table unusable, label 2 gives wait at 1.0")
            << integers << std::optional(0.5) << PokerAction::wait << 1.0 << "ML policy";

        // One integer key is enough to reject the whole table: raise at 0.9 is ignored and the
        // label "Call" decides, at confidence 1.0.
        Engine::Output mixed = textTable({{"raise", 0.9}}, QStringLiteral("Call"));
        mixed.classProbability.emplace_back(qint64(1), 0.05);
        QTest::newRow("a table with one integer key is unusable: classLabel")
            << mixed << std::optional<double>() << PokerAction::call << 1.0 << "ML policy";
        QTest::newRow("empty table: classLabel as text")
            << textTable({}, QStringLiteral(" All-In \n")) << std::optional<double>() << PokerAction::allIn << 1.0
            << "ML policy";
        // With neither table nor label the confidence is 0.0, which is below 0.5 and so is also
        // marked as low.
        QTest::newRow("nothing readable: wait at 0")
            << Engine::Output{} << std::optional(0.5) << PokerAction::wait << 0.0 << "ML policy (low confidence)";
    }

    void readingOutput()
    {
        QFETCH(Engine::Output, output);
        QFETCH(std::optional<double>, threshold);
        QFETCH(PokerAction, action);
        QFETCH(double, confidence);
        QFETCH(QString, reason);
        const PokerRecommendation answer = Engine::answer(output, threshold, QStringLiteral("summary"));
        QCOMPARE(answer.action, action);
        QCOMPARE(answer.confidence, confidence);
        QCOMPARE(answer.reason, reason);
        // The model chooses only an action, so no bet size is ever suggested, whatever the output
        // holds.
        QCOMPARE(answer.amountHint, std::nullopt);
        QCOMPARE(answer.summary, QStringLiteral("summary"));
    }

    void actionFromLabel_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<PokerAction>("action");
        QTest::newRow("fold") << "fold" << PokerAction::fold;
        QTest::newRow("check") << "check" << PokerAction::check;
        QTest::newRow("call") << "call" << PokerAction::call;
        QTest::newRow("bet") << "bet" << PokerAction::bet;
        QTest::newRow("Raise") << "Raise" << PokerAction::raise;
        // Surrounding whitespace, including tabs and line breaks, is trimmed and letter case is
        // ignored. A hyphen or underscore inside "all-in" is accepted too, but the inner space of
        // "all in" is not, and that label falls back to wait.
        QTest::newRow("All-In with blanks and a line break") << "  All-In \t\n" << PokerAction::allIn;
        QTest::newRow("ALLIN") << "ALLIN" << PokerAction::allIn;
        QTest::newRow("all_in") << "all_in" << PokerAction::allIn;
        QTest::newRow("all-in") << "all-in" << PokerAction::allIn;
        QTest::newRow("allIn raw value") << "allIn" << PokerAction::allIn;
        QTest::newRow("all in with a space") << "all in" << PokerAction::wait;
        QTest::newRow("shove") << "shove" << PokerAction::wait;
        QTest::newRow("wait") << "wait" << PokerAction::wait;
        QTest::newRow("empty") << "" << PokerAction::wait;
        QTest::newRow("digits") << "2" << PokerAction::wait;
    }

    void actionFromLabel()
    {
        QFETCH(QString, label);
        QFETCH(PokerAction, action);
        QCOMPARE(Engine::actionFromLabel(label), action);
    }

    void noHeroCards_data()
    {
        QTest::addColumn<RecognitionResult>("result");
        QTest::addColumn<int>("heroIndex");
        QTest::addColumn<QString>("summary");
        const QString dash = QStringLiteral("\u2014");
        QTest::newRow("seat -1") << table({"Ah", "Kd"}) << -1 << dash;
        // table() makes two players by default, so the valid seats are 0 and 1 and index 2 is the
        // first one past the end. With no such seat the summary is a lone dash.
        QTest::newRow("seat equal to the player count") << table({"Ah", "Kd"}) << 2 << dash;
        QTest::newRow("no players") << RecognitionResult{} << 0 << dash;
        // The seat exists here, so the summary is filled in as usual and only the hand shows a
        // dash. Card backs count as no cards, in either letter case.
        QTest::newRow("only backs and empty texts")
            << table({"back", "", "BACK"}, {"Qs"}, "12", "340", "1/2") << 0
            << QStringLiteral("Hand: \u2014 | Board: Qs | Pot: 12 | Stack: 340 | Bet: \u2014 | Blinds: 1/2");
    }

    void noHeroCards()
    {
        QFETCH(RecognitionResult, result);
        QFETCH(int, heroIndex);
        QFETCH(QString, summary);
        // The model itself is usable, so the wait below comes from the missing hero cards and not
        // from a failed load. It carries its own reason and a fixed confidence of 0.2.
        auto engine = Engine::create(m_model, std::nullopt);
        QVERIFY_EXPECTED(engine);
        const PokerRecommendation answer = (*engine)->recommend(result, heroIndex);
        QCOMPARE(answer, (PokerRecommendation{PokerAction::wait, std::nullopt, QStringLiteral("No hero cards yet"),
                                              0.2, summary}));
    }

    // The trained model answers through the whole path: features, encoding, prediction, labels.
    void trainedModel_data()
    {
        QTest::addColumn<QStringList>("hero");
        QTest::addColumn<PokerAction>("action");
        QTest::newRow("AK") << QStringList{"As", "Kh"} << PokerAction::raise;
        QTest::newRow("nines") << QStringList{"9s", "9h"} << PokerAction::call;
        QTest::newRow("queen five") << QStringList{"Qs", "5h"} << PokerAction::fold;
    }

    void trainedModel()
    {
        QFETCH(QStringList, hero);
        QFETCH(PokerAction, action);
        auto engine = Engine::create(m_model, std::nullopt);
        QVERIFY_EXPECTED(engine);
        const RecognitionResult result = table(hero, {}, "3", "200", "1/2", 5);
        const PokerRecommendation answer = (*engine)->recommend(result, 0);
        QCOMPARE(answer.action, action);
        QCOMPARE(answer.reason, QStringLiteral("ML policy"));
        // The exact probability depends on training, so only a range is checked. Above 0.5 the
        // chosen class outweighs the others together.
        QVERIFY2(answer.confidence > 0.5 && answer.confidence <= 1.0, qPrintable(QString::number(answer.confidence)));
        QCOMPARE(answer.amountHint, std::nullopt);
        // The summary shows the amounts as they were read, 3 and 200, although the features hold
        // 1.5 and 100 big blinds.
        QCOMPARE(answer.summary, QStringLiteral("Hand: %1 | Board: \u2014 | Pot: 3 | Stack: 200 | Bet: \u2014 | "
                                                "Blinds: 1/2")
                                     .arg(hero.join(u' ')));
    }

    // A model saved as UBJSON answers exactly as the same model saved as JSON text
    // (both are checked, then handed to XGBoost as one JSON document).
    void binaryModelAnswersAsTheTextOne()
    {
        auto text = Engine::create(m_model, std::nullopt);
        auto binary = Engine::create(TestModels::makeStrategy(m_dir.path(), QStringLiteral("strategy.ubj")), std::nullopt);
        QVERIFY_EXPECTED(text);
        QVERIFY_EXPECTED(binary);
        // The last hand, 2c 7d, has no expected action of its own. It only has to get the same
        // answer from both files.
        for (const QStringList &hero : {QStringList{"As", "Kh"}, QStringList{"9s", "9h"}, QStringList{"Qs", "5h"},
                                        QStringList{"2c", "7d"}}) {
            const RecognitionResult result = table(hero, {}, "3", "200", "1/2", 5);
            const PokerRecommendation a = (*text)->recommend(result, 0);
            const PokerRecommendation b = (*binary)->recommend(result, 0);
            QCOMPARE(b.action, a.action);
            QCOMPARE(b.confidence, a.confidence);
        }
    }

    void lowConfidence()
    {
        // The threshold is set so close to 1 that the model's confidence stays below it. The
        // action must still be raise, as without a threshold.
        auto engine = Engine::create(m_model, 0.99999);
        QVERIFY_EXPECTED(engine);
        const PokerRecommendation answer = (*engine)->recommend(table({"As", "Kh"}, {}, "3", "200", "1/2", 5), 0);
        QCOMPARE(answer.action, PokerAction::raise);
        QCOMPARE(answer.reason, QStringLiteral("ML policy (low confidence)"));
    }

    // The model's inputs are found by name, in whatever order and number it uses.
    void subsetOfFeatures()
    {
        TestModels::StrategySpec spec;
        // rank2 stands before rank1 and the other features are missing. An engine that filled the
        // inputs by position in its own list would feed the wrong values, and AK and the nines
        // would no longer get their actions.
        spec.featureNames = {QStringLiteral("is_pair"), QStringLiteral("rank2"), QStringLiteral("rank1")};
        auto engine = Engine::create(TestModels::makeStrategy(m_dir.path(), nextName(), spec), std::nullopt);
        QVERIFY_EXPECTED(engine);
        QCOMPARE((*engine)->recommend(table({"As", "Kh"}), 0).action, PokerAction::raise);
        QCOMPARE((*engine)->recommend(table({"9s", "9h"}), 0).action, PokerAction::call);
    }

    void unknownFeature()
    {
        TestModels::StrategySpec spec;
        // The extra name is one the engine does not produce. The model still loads, and the
        // mismatch shows only in recommend, which answers wait at confidence 0.0 with a reason of
        // its own instead of guessing a value.
        spec.featureNames.append(QStringLiteral("stack_depth"));
        auto engine = Engine::create(TestModels::makeStrategy(m_dir.path(), nextName(), spec), std::nullopt);
        QVERIFY_EXPECTED(engine);
        const PokerRecommendation answer = (*engine)->recommend(table({"As", "Kh"}), 0);
        QCOMPARE(answer.action, PokerAction::wait);
        QCOMPARE(answer.reason, QStringLiteral("ML policy (prediction failed)"));
        QCOMPARE(answer.confidence, 0.0);
        QCOMPARE(answer.amountHint, std::nullopt);
    }

    // Without text labels the classes are integers: the table is unusable and the
    // predicted index, as text, names no action.
    void integerLabels()
    {
        TestModels::StrategySpec spec;
        // Dropping the labels does not make the model unusable: create succeeds and classNames
        // gives the class indexes as text. The confidence of 1.0 below therefore comes from the
        // label route, not from a probability.
        spec.classLabels.reset();
        auto engine = Engine::create(TestModels::makeStrategy(m_dir.path(), nextName(), spec), std::nullopt);
        QVERIFY_EXPECTED(engine);
        QCOMPARE((*engine)->classNames(), (QStringList{"0", "1", "2"}));
        const PokerRecommendation answer = (*engine)->recommend(table({"As", "Kh"}), 0);
        QCOMPARE(answer.action, PokerAction::wait);
        QCOMPARE(answer.confidence, 1.0);
        QCOMPARE(answer.reason, QStringLiteral("ML policy"));
    }

    void unusableModels_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("errorPart");
        // The content "x" is no model of any kind, yet the error is about the format, so this row
        // and the next are turned down by file name.
        QTest::newRow("Core ML") << "strategy.mlmodel" << QByteArray("x") << "cannot run on Linux";
        QTest::newRow("not an XGBoost file name") << "strategy.onnx" << QByteArray("x") << ".json or .ubj";
        // An empty file name tells the test to use a path that was never written.
        QTest::newRow("missing") << "" << QByteArray() << "does not exist";
        QTest::newRow("broken JSON") << "broken.json" << QByteArray("{\"learner\": ") << "cannot read";
    }

    void unusableModels()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, errorPart);
        const QString path = fileName.isEmpty() ? m_dir.filePath(QStringLiteral("absent.json"))
                                                : TestModels::writeFile(m_dir.path(), fileName, bytes);
        auto engine = Engine::create(path, std::nullopt);
        // QVERIFY returns from the slot if an engine was made after all, so error() is read only
        // when there is an error.
        QVERIFY(!engine);
        QVERIFY2(engine.error().contains(errorPart), qPrintable(engine.error()));
    }

    void modelsOutsideTheContract_data()
    {
        QTest::addColumn<TestModels::StrategySpec>("spec");
        QTest::addColumn<QString>("errorPart");
        TestModels::StrategySpec softmax;
        // This objective predicts just the winning class index, which leaves no probabilities to
        // rank or to compare with a threshold. The error has to name the objective that is needed.
        softmax.objective = QStringLiteral("multi:softmax");
        QTest::newRow("class indexes instead of probabilities") << softmax << "multi:softprob";
        TestModels::StrategySpec unnamed;
        unnamed.saveFeatureNames = false;
        QTest::newRow("no feature names") << unnamed << "feature names";
        TestModels::StrategySpec twoLabels;
        // The model has three classes, so two labels would leave one class without a name. This is
        // refused on loading, unlike a model with no labels at all.
        twoLabels.classLabels = QStringList{"fold", "raise"};
        QTest::newRow("labels for two of three classes") << twoLabels << "classLabels";
    }

    void modelsOutsideTheContract()
    {
        QFETCH(TestModels::StrategySpec, spec);
        QFETCH(QString, errorPart);
        auto engine = Engine::create(TestModels::makeStrategy(m_dir.path(), nextName(), spec), std::nullopt);
        QVERIFY(!engine);
        QVERIFY2(engine.error().contains(errorPart), qPrintable(engine.error()));
    }
};

// The tests need no windows or images, so this main creates a QCoreApplication and runs without a
// display.
QTEST_GUILESS_MAIN(TestStrategyEngine)
#include "test_strategy_engine.moc"
