/*
 * Pins down the advice that fixed rules give for a recognised table. The helper table() builds a
 * RecognitionResult from plain strings, recommend() turns it and a seat index into action, reason,
 * confidence, amount hint and summary, and the data rows state the expected outcome for each rule.
 * The later tests call the static helpers directly for hand notation, draws and amounts. Only the
 * locale test touches process-wide state, and it puts that back through a guard.
 */
#include "recognition/advice/RuleBasedRecommendationEngine.h"

#include <QtTest>

#include <clocale>

using namespace quorvel;

namespace {
// Stands for a missing optional in the data rows, whose columns hold plain strings. It has to
// differ from the empty string, because an empty text that was read is not the same as no text.
const QString kAbsent = QStringLiteral("<absent>");
std::optional<QString> opt(const QString &text) { return text == kAbsent ? std::nullopt : std::optional<QString>(text); }

// Wraps the labels unchecked, so that "back", "", and misread labels such as "10h" reach the
// engine as they are.
std::vector<Card> cards(const QStringList &raws)
{
    std::vector<Card> out;
    for (const QString &raw : raws)
        out.push_back(Card{raw});
    return out;
}

// Seat 0 takes the given cards, stack and bet. Seat 1 always holds a pair of queens and has
// neither stack nor bet; adviceUsesOnlyItsArguments() relies on those queens.
RecognitionResult table(const QStringList &hero, const QStringList &board, const QString &pot = kAbsent,
                        const QString &blinds = kAbsent, const QString &stack = kAbsent, const QString &bet = kAbsent)
{
    RecognitionResult result;
    result.message = QStringLiteral("Frame: OK");
    result.players.push_back(PlayerInfo{QStringLiteral("Player"), opt(stack), opt(bet), cards(hero)});
    result.players.push_back(PlayerInfo{QStringLiteral("Player"), std::nullopt, std::nullopt, cards({"Qs", "Qd"})});
    result.table = TableInfo{cards(board), opt(pot), opt(blinds)};
    return result;
}

// Restores the C library's and Qt's locale when a test leaves.
class LocaleGuard {
public:
    // With a null locale, setlocale only reports the current setting. The pointer it returns may
    // be overwritten by a later call, so the name is copied into a string.
    LocaleGuard() : m_saved(std::setlocale(LC_ALL, nullptr)), m_qt(QLocale()) {}
    // Runs on early returns too, which is how QCOMPARE, QVERIFY and QFAIL leave a failing test, so
    // the later tests are not left with a German locale.
    ~LocaleGuard()
    {
        std::setlocale(LC_ALL, m_saved.c_str());
        QLocale::setDefault(m_qt);
    }

private:
    std::string m_saved;
    QLocale m_qt;
};
} // namespace

class TestRuleAdvice : public QObject {
    Q_OBJECT

private slots:
    // Covers an empty table and an index just outside either end. With two players the valid
    // indexes are 0 and 1.
    void noHero_data()
    {
        QTest::addColumn<int>("players");
        QTest::addColumn<int>("heroIndex");
        QTest::newRow("no players") << 0 << 0;
        QTest::newRow("negative") << 2 << -1;
        QTest::newRow("one past the end") << 2 << 2;
    }
    void noHero()
    {
        QFETCH(int, players);
        QFETCH(int, heroIndex);
        RecognitionResult result = table({"Ah", "Kh"}, {}, "12", "1/2");
        // Cutting the list to 0 removes the hero; 2 keeps both players, so that only the index is
        // wrong.
        result.players.resize(size_t(players));
        const PokerRecommendation advice = RuleBasedRecommendationEngine().recommend(result, heroIndex);
        // All three cases give the same answer, with a dash for the whole summary. The cards are
        // Ah Kh, so an index wrongly taken as seat 0 would show up as a raise.
        QCOMPARE(advice, (PokerRecommendation{PokerAction::wait, std::nullopt, "No players", 0.1, "\u2014"}));
    }

    // The rows show the order of the rules. Hero cards are looked at first; without a readable
    // board card the preflop table decides; otherwise a pair comes before a draw, and a draw
    // before a check.
    void advice_data()
    {
        QTest::addColumn<QStringList>("hero");
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<QString>("pot");
        QTest::addColumn<QString>("blinds");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<double>("confidence");
        QTest::addColumn<QString>("hint");

        // The board has a pair of kings, yet the advice is to wait: the hero's missing cards are
        // dealt with before the board is judged.
        QTest::newRow("no hero cards") << QStringList{"back", ""} << QStringList{"Kd", "Kc", "9s"} << "30" << "1/2"
                                       << "wait" << "No hero cards yet" << 0.2 << kAbsent;
        QTest::newRow("backs in any case") << QStringList{"BACK", "Back"} << QStringList{} << "30" << "1/2" << "wait"
                                           << "No hero cards yet" << 0.2 << kAbsent;
        // Preflop table.
        QTest::newRow("premium suited") << QStringList{"Ah", "Kh"} << QStringList{} << kAbsent << "1/2" << "raise"
                                        << "Premium hand AKs" << 0.9 << "3.0 bb";
        // The action and its confidence do not depend on the blinds; only the hint is lost without
        // them.
        QTest::newRow("premium without blinds") << QStringList{"Qs", "Qh"} << QStringList{} << kAbsent << kAbsent
                                                << "raise" << "Premium hand QQ" << 0.9 << kAbsent;
        // The lower card comes first here, and the notation still puts the ace in front.
        QTest::newRow("strong offsuit, no blinds") << QStringList{"Kd", "Ah"} << QStringList{} << kAbsent << kAbsent
                                                   << "raise" << "Strong hand AKo" << 0.75 << kAbsent;
        // The currency signs do not stop the blinds from being read. A strong hand raises to 2.5
        // big blinds, a premium one to 3.0.
        QTest::newRow("strong with blinds") << QStringList{"Ts", "Td"} << QStringList{} << kAbsent << "$0.5/$1"
                                            << "raise" << "Strong hand TT" << 0.75 << "2.5 bb";
        // A single number has no part after a slash, so no big blind is known and no hint is
        // given.
        QTest::newRow("strong, unreadable big blind") << QStringList{"Ts", "Td"} << QStringList{} << kAbsent << "2"
                                                      << "raise" << "Strong hand TT" << 0.75 << kAbsent;
        // Only raises and bets carry an amount; a call has none even when the blinds are known.
        QTest::newRow("playable pair") << QStringList{"7c", "7d"} << QStringList{} << kAbsent << "1/2" << "call"
                                       << "Playable hand 77" << 0.55 << kAbsent;
        QTest::newRow("playable low first") << QStringList{"Js", "Ks"} << QStringList{} << kAbsent << "1/2" << "call"
                                            << "Playable hand KJs" << 0.55 << kAbsent;
        QTest::newRow("weak suited connectors") << QStringList{"9s", "8s"} << QStringList{} << kAbsent << "1/2"
                                                << "fold" << "Weak preflop hand" << 0.7 << kAbsent;
        QTest::newRow("one card") << QStringList{"Ah"} << QStringList{} << kAbsent << "1/2" << "wait"
                                  << "Incomplete hand" << 0.2 << kAbsent;
        // Labels are read in card notation's letter case first.
        QTest::newRow("lower-case labels") << QStringList{"ah", "kh"} << QStringList{} << kAbsent << "1/2" << "raise"
                                           << "Premium hand AKs" << 0.9 << "3.0 bb";
        // The second king is lower case and still counts as the same rank, which makes a pair.
        QTest::newRow("mixed-case pair") << QStringList{"Kd", "kc"} << QStringList{} << kAbsent << "1/2" << "raise"
                                         << "Premium hand KK" << 0.9 << "3.0 bb";
        // Only the first two readable cards form the hand.
        QTest::newRow("third card unused") << QStringList{"Ah", "Ad", "2c"} << QStringList{} << kAbsent << kAbsent
                                           << "raise" << "Premium hand AA" << 0.9 << kAbsent;
        // Card backs do not count as a board, so the pot of 30 plays no part and the preflop
        // amount is used.
        QTest::newRow("board all backs is preflop") << QStringList{"Ah", "Kh"} << QStringList{"back", "back", "back"}
                                                    << "30" << "1/2" << "raise" << "Premium hand AKs" << 0.9
                                                    << "3.0 bb";
        // A label that is not card notation is unread, so no confident advice rests on it.
        QTest::newRow("misread ten") << QStringList{"10h", "Th"} << QStringList{} << kAbsent << "1/2" << "wait"
                                     << "Incomplete hand" << 0.2 << kAbsent;
        // No label is readable, which gives a different reason from the row above, where one card
        // of two was read.
        QTest::newRow("one-letter labels") << QStringList{"A", "K"} << QStringList{} << kAbsent << "1/2" << "wait"
                                           << "No hero cards yet" << 0.2 << kAbsent;
        // The label holds the letter O in place of a zero. It is dropped, which leaves the board
        // empty and the hand preflop.
        QTest::newRow("misread board card") << QStringList{"Ah", "Kh"} << QStringList{"1Oh"} << "30" << "1/2"
                                            << "raise" << "Premium hand AKs" << 0.9 << "3.0 bb";
        // After the flop.
        QTest::newRow("board pair") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "30" << "1/2"
                                    << "bet" << "Pair or better" << 0.7 << "7.5 bb";
        // The ace of hearts pairs the ace on the board. The bet is half the pot, 30 / 2 = 15,
        // shown in big blinds of 2 as 7.5.
        QTest::newRow("lower-case card pairs the board") << QStringList{"ah", "2c"} << QStringList{"Ad", "Kc", "9s"}
                                                         << "30" << "1/2" << "bet" << "Pair or better" << 0.7
                                                         << "7.5 bb";
        // Read as a ten, the first card would pair the ten on the board. Unread, it leaves the
        // deuce alone, which matches nothing.
        QTest::newRow("misread card makes no pair") << QStringList{"1Oh", "2c"} << QStringList{"Td", "Kc", "9s"}
                                                    << "30" << "1/2" << "check" << "No made hand" << 0.5 << kAbsent;
        // Four hearts are counted over hand and board. The blinds "2" give no big blind, so half
        // the pot appears as a plain amount with two decimals.
        QTest::newRow("flush draw") << QStringList{"Ah", "2h"} << QStringList{"Kh", "9h", "4c"} << "30" << "2" << "bet"
                                    << "Draw (semi-bluff)" << 0.6 << "15.00";
        // The draw needs exactly four cards of a suit, so the fifth heart takes this hand out of
        // the rule.
        QTest::newRow("five of a suit is no draw") << QStringList{"Ah", "2h"} << QStringList{"Kh", "9h", "4h"} << "30"
                                                   << "1/2" << "check" << "No made hand" << 0.5 << kAbsent;
        // The ranks 9, 8, 7 and 6 form a run of four.
        QTest::newRow("straight draw") << QStringList{"9c", "8d"} << QStringList{"7h", "6s", "2c"} << "30" << "1/2"
                                       << "bet" << "Draw (semi-bluff)" << 0.6 << "7.5 bb";
        // The ace counts above the king only, which leaves 2, 3 and 4 as a run of three, one short
        // of a draw.
        QTest::newRow("ace is not low") << QStringList{"Ac", "2d"} << QStringList{"3h", "4s", "9c"} << "30" << "1/2"
                                        << "check" << "No made hand" << 0.5 << kAbsent;
        // Without a pot there is nothing to halve, but the bet itself is still advised.
        QTest::newRow("pot absent") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << kAbsent << "1/2"
                                    << "bet" << "Pair or better" << 0.7 << kAbsent;
        // A pot that cannot be read as a number is treated like an absent one.
        QTest::newRow("pot not a number") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "1.2.3"
                                          << "1/2" << "bet" << "Pair or better" << 0.7 << kAbsent;
        // The comma is a decimal sign here: 1.5 / 2 = 0.75, with no blinds to convert it.
        QTest::newRow("pot decimal comma") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "1,5"
                                           << kAbsent << "bet" << "Pair or better" << 0.7 << "0.75";
        // One amount reader: a European pot is read, and thousands are thousands.
        QTest::newRow("pot european") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "1.234,5"
                                      << kAbsent << "bet" << "Pair or better" << 0.7 << "617.25";
        // Three digits after the comma make it a thousands separator: 12500 / 2 = 6250, and over a
        // big blind of 100 that is 62.5.
        QTest::newRow("pot thousands") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "12,500"
                                       << "50/100" << "bet" << "Pair or better" << 0.7 << "62.5 bb";
        // Half of 3000 is 1500, and over a big blind of 2000 that is 0.75, printed with one
        // decimal as 0.8.
        QTest::newRow("blinds thousands") << QStringList{"Ah", "2c"} << QStringList{"Kd", "Kc", "9s"} << "3000"
                                          << "1,000/2,000" << "bet" << "Pair or better" << 0.7 << "0.8 bb";
    }
    void advice()
    {
        QFETCH(QStringList, hero);
        QFETCH(QStringList, board);
        QFETCH(QString, pot);
        QFETCH(QString, blinds);
        QFETCH(QString, action);
        QFETCH(QString, reason);
        QFETCH(double, confidence);
        QFETCH(QString, hint);
        // The hero is always seat 0. Stack and bet stay absent, so these expectations do not
        // depend on them.
        const PokerRecommendation advice = RuleBasedRecommendationEngine().recommend(table(hero, board, pot, blinds), 0);
        QCOMPARE(rawValue(advice.action), action);
        QCOMPARE(advice.reason, reason);
        QCOMPARE(advice.confidence, confidence);
        QCOMPARE(advice.amountHint, opt(hint));
    }

    // The summary repeats what was read, in a fixed order of parts, with a dash for whatever is
    // missing.
    void summary_data()
    {
        QTest::addColumn<QStringList>("hero");
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<QString>("pot");
        QTest::addColumn<QString>("stack");
        QTest::addColumn<QString>("bet");
        QTest::addColumn<QString>("blinds");
        QTest::addColumn<QString>("summary");
        QTest::newRow("example") << QStringList{"Ah", "Kd"} << QStringList{} << "12" << "340" << kAbsent << "1/2"
                                 << "Hand: Ah Kd | Board: \u2014 | Pot: 12 | Stack: 340 | Bet: \u2014 | Blinds: 1/2";
        // An empty text is printed as empty, which leaves two spaces after "Pot:", while the
        // absent blinds get a dash. Card backs are dropped from hand and board alike.
        QTest::newRow("no hero cards, empty texts stay empty")
            << QStringList{"back", ""} << QStringList{"Kd", "back", "7c"} << "" << "" << "0" << kAbsent
            << "Hand: \u2014 | Board: Kd 7c | Pot:  | Stack:  | Bet: 0 | Blinds: \u2014";
        // Cards are rewritten in card notation, so "ah" appears as "Ah", and "10h" is left out.
        // The other texts are copied without change, which is why a blinds text that already has
        // its label shows it twice.
        QTest::newRow("texts as read, cards in card notation, misread cards left out")
            << QStringList{"ah", "10h", "Ah"} << QStringList{"kd", "Kd"} << "1,250" << "$80" << "2,5" << "Blinds: 1/2"
            << "Hand: Ah Ah | Board: Kd Kd | Pot: 1,250 | Stack: $80 | Bet: 2,5 | Blinds: Blinds: 1/2";
    }
    void summary()
    {
        QFETCH(QStringList, hero);
        QFETCH(QStringList, board);
        QFETCH(QString, pot);
        QFETCH(QString, stack);
        QFETCH(QString, bet);
        QFETCH(QString, blinds);
        QFETCH(QString, summary);
        const PokerRecommendation advice =
            RuleBasedRecommendationEngine().recommend(table(hero, board, pot, blinds, stack, bet), 0);
        QCOMPARE(advice.summary, summary);
    }

    void handNotation_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("suited");
        QTest::addColumn<QString>("notation");
        QTest::newRow("pair") << "A" << "A" << false << "AA";
        // Two equal ranks give neither "s" nor "o", whatever the suited flag says.
        QTest::newRow("suited pair stays a pair") << "7" << "7" << true << "77";
        QTest::newRow("higher first") << "K" << "A" << true << "AKs";
        QTest::newRow("offsuit") << "T" << "9" << false << "T9o";
        // An unknown rank gets the value of an ace, so X moves in front of the king.
        QTest::newRow("unknown rank sorts as ace") << "K" << "X" << false << "XKo";
        // X and the ace have equal value, and equal values are not swapped.
        QTest::newRow("unknown first keeps its place") << "X" << "A" << false << "XAo";
        // One missing rank is enough for no notation at all.
        QTest::newRow("missing rank") << kAbsent << "A" << false << kAbsent;
        QTest::newRow("missing second") << "A" << kAbsent << true << kAbsent;
    }
    void handNotation()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, suited);
        QFETCH(QString, notation);
        QCOMPARE(RuleBasedRecommendationEngine::handNotation(opt(first), opt(second), suited), opt(notation));
    }

    // The pair test takes ranks and the flush test takes suits, with hand and board passed
    // separately but counted together.
    void handTests()
    {
        using E = RuleBasedRecommendationEngine;
        // The pair lies wholly on the board and still counts for the hero.
        QVERIFY(E::hasPairOrBetter({"A", "2"}, {"K", "K", "9"}));
        // A pair in the hand needs no board.
        QVERIFY(E::hasPairOrBetter({"9", "9"}, {}));
        QVERIFY(!E::hasPairOrBetter({"A", "2"}, {"K", "Q", "9"}));
        QVERIFY(E::hasFlushDraw({"h", "h"}, {"h", "h", "c"}));
        QVERIFY(!E::hasFlushDraw({"h", "h"}, {"h", "h", "h"}));
        // The hero's diamond leaves three hearts, one too few.
        QVERIFY(!E::hasFlushDraw({"h", "d"}, {"h", "h", "c"}));
    }

    // A draw is a run of at least four different ranks over hand and board together.
    void straightDraw_data()
    {
        QTest::addColumn<QStringList>("hero");
        QTest::addColumn<QStringList>("board");
        QTest::addColumn<bool>("draw");
        QTest::newRow("open ended") << QStringList{"9c", "8d"} << QStringList{"7h", "6s", "2c"} << true;
        QTest::newRow("broadway") << QStringList{"Ac", "Kd"} << QStringList{"Qh", "Js", "2c"} << true;
        // A run of five contains a run of four, so a finished straight also answers true.
        QTest::newRow("made straight") << QStringList{"9c", "8d"} << QStringList{"7h", "6s", "5c"} << true;
        QTest::newRow("ace is high only") << QStringList{"Ac", "2d"} << QStringList{"3h", "4s", "9c"} << false;
        // The missing 7 splits the ranks into 9-8 and 6-5, neither of them long enough.
        QTest::newRow("gap") << QStringList{"9c", "8d"} << QStringList{"6h", "5s", "2c"} << false;
        // Five cards hold only the ranks 9, 8 and 7.
        QTest::newRow("repeats count once") << QStringList{"9c", "9d"} << QStringList{"8h", "7s", "7c"} << false;
        QTest::newRow("lower-case ranks") << QStringList{"tc", "jd"} << QStringList{"qh", "ks"} << true;
        // The unknown card is left out of the run and does not spoil the other four: 9, 8, 7 and
        // 6.
        QTest::newRow("unknown ranks skipped") << QStringList{"Xc", "9d"} << QStringList{"8h", "7s", "6c"} << true;
        QTest::newRow("three values") << QStringList{"9c", "8d"} << QStringList{"7h"} << false;
    }
    void straightDraw()
    {
        QFETCH(QStringList, hero);
        QFETCH(QStringList, board);
        QFETCH(bool, draw);
        QCOMPARE(RuleBasedRecommendationEngine::hasStraightDraw(hero, board), draw);
    }

    // The amount is divided by the big blind, the number after the slash, and printed with one
    // decimal. Without a usable big blind it is printed as it is, with two.
    void formatBigBlinds_data()
    {
        QTest::addColumn<QString>("blinds");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("in big blinds") << "1/2" << 15.0 << "7.5 bb";
        QTest::newRow("plain amount") << "2" << 15.0 << "15.00";
        QTest::newRow("no blinds") << kAbsent << 0.75 << "0.75";
        // 10 / 6 is 1.666..., which rounds to 1.7.
        QTest::newRow("rounded") << "3/6" << 10.0 << "1.7 bb";
        // 2e70 / 2 is printed with every digit of the nearest double. A short fixed-size buffer
        // would cut this text off.
        QTest::newRow("huge amount keeps its digits") << "1/2" << 2e70
                                                     << "10000000000000000725314363815292351261583744096465219555182101554790400.0 bb";
    }
    void formatBigBlinds()
    {
        QFETCH(QString, blinds);
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(RuleBasedRecommendationEngine::formatBigBlinds(opt(blinds), amount), text);
    }

    // A Qt application takes its number format from the environment; hints must not.
    void hintIgnoresTheProcessLocale()
    {
        // Has to be created before the locale changes, since it saves the values in force at that
        // moment.
        LocaleGuard guard;
        // setlocale returns null for a locale that is not installed. The test then fails instead
        // of passing without having tried anything.
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            QFAIL("the de_DE.UTF-8 locale is missing; tools/install-deps generates it");
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        // Proves that the C library now writes a decimal comma; otherwise the checks below would
        // hold without testing the locale.
        QCOMPARE(QString::fromLatin1(std::localeconv()->decimal_point), QStringLiteral(","));

        const RuleBasedRecommendationEngine engine;
        // The three calls cover the ways a number reaches a hint: half the pot in big blinds, the
        // preflop raise, and a plain amount.
        QCOMPARE(engine.recommend(table({"Ah", "2c"}, {"Kd", "Kc", "9s"}, "30", "1/2"), 0).amountHint,
                 QStringLiteral("7.5 bb"));
        // The decimal comma is in the small blind; the big blind is still 1, and the premium raise
        // stays at 3.0.
        QCOMPARE(engine.recommend(table({"Ah", "Kh"}, {}, kAbsent, "0,5/1"), 0).amountHint, QStringLiteral("3.0 bb"));
        QCOMPARE(engine.recommend(table({"Ah", "2c"}, {"Kd", "Kc", "9s"}, "30", "2"), 0).amountHint,
                 QStringLiteral("15.00"));
    }

    void adviceUsesOnlyItsArguments()
    {
        // The hero is whichever seat is asked about; unnamed seats share a name.
        RecognitionResult result = table({"9s", "8s"}, {});
        const RuleBasedRecommendationEngine engine;
        // Seat 1 holds the queens that table() always deals, so the index alone changes the
        // advice.
        QCOMPARE(engine.recommend(result, 1).reason, QStringLiteral("Premium hand QQ"));
        QCOMPARE(engine.recommend(result, 0).reason, QStringLiteral("Weak preflop hand"));
        // Asking twice gives equal advice, so nothing carries over from the call for seat 0 in
        // between.
        QCOMPARE(engine.recommend(result, 1), engine.recommend(result, 1));
    }
};

QTEST_GUILESS_MAIN(TestRuleAdvice)
#include "test_rule_advice.moc"
