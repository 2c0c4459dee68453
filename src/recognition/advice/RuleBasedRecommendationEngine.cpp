/*
 * Turns a table state into advice by fixed rules, with a constant confidence for each outcome.
 * recommend() first reduces the hero's and the board's cards to readable notations, then splits on
 * whether there is a board. Without one, the two hole cards become a hand notation that is looked
 * up in a class table; with one, ranks and suits are counted to find pairs and draws. Amounts are
 * given in big blinds when the blinds can be parsed. The engine keeps no state between calls.
 */
#include "recognition/advice/RuleBasedRecommendationEngine.h"

#include "common/Numbers.h"
#include "recognition/reading/AmountParser.h"
#include "recognition/reading/CardReadingRules.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace quorvel {

namespace {

const QString kDash = QStringLiteral("\u2014");

// Highest rank first. The position serves both as sort order and, through 14 minus the position,
// as rank value: A is 14, T is 10 and 2 is 2.
constexpr std::array<char16_t, 13> kRankOrder = {u'A', u'K', u'Q', u'J', u'T', u'9', u'8',
                                                 u'7', u'6', u'5', u'4', u'3', u'2'};

enum class HandClass { premium, strong, playable, other };

// The table is built once, on the first call. Its keys have the form handNotation produces, higher
// rank first and no suffix on pairs, so "AKs" is found while "KAs" would fall through to other.
HandClass handClass(const QString &notation)
{
    static const QHash<QString, HandClass> table = [] {
        QHash<QString, HandClass> t;
        for (const char *hand : {"AA", "KK", "QQ", "JJ", "AKs"})
            t.insert(QLatin1String(hand), HandClass::premium);
        for (const char *hand : {"TT", "AQs", "AJs", "KQs", "AKo"})
            t.insert(QLatin1String(hand), HandClass::strong);
        for (const char *hand : {"99", "88", "77", "ATs", "KJs", "QJs", "AQo", "AJo", "KQo"})
            t.insert(QLatin1String(hand), HandClass::playable);
        return t;
    }();
    return table.value(notation, HandClass::other);
}

// Smaller means higher here, the reverse of rankValue: A is 0 and 2 is 12.
int rankPosition(QStringView rank)
{
    if (rank.size() == 1) {
        const auto found = std::find(kRankOrder.begin(), kRankOrder.end(), rank[0].unicode());
        if (found != kRankOrder.end())
            return int(found - kRankOrder.begin());
    }
    return 0; // an unknown rank sorts with the ace
}

// An unknown rank gives 0, which lies outside the 2 to 14 range that hasStraightDraw scans.
int rankValue(QChar rank)
{
    const auto found = std::find(kRankOrder.begin(), kRankOrder.end(), rank.unicode());
    return found == kRankOrder.end() ? 0 : 14 - int(found - kRankOrder.begin());
}

// Counts both lists together, so a text that occurs once in each gets a count of 2.
QHash<QString, int> countTexts(const QStringList &a, const QStringList &b)
{
    QHash<QString, int> counts;
    for (const QStringList *list : {&a, &b}) {
        for (const QString &text : *list)
            ++counts[text];
    }
    return counts;
}

QString orDash(const std::optional<QString> &text) { return text ? *text : kDash; }
QString joinedOrDash(const QStringList &cards) { return cards.isEmpty() ? kDash : cards.join(u' '); }

PokerRecommendation advice(PokerAction action, std::optional<QString> hint, QString reason, double confidence,
                           QString summary)
{
    return PokerRecommendation{action, std::move(hint), std::move(reason), confidence, std::move(summary)};
}

} // namespace

// Cards that cannot be read and cards showing their back are left out, while the rest keep their
// order. A hand seen only from behind therefore gives an empty list.
QStringList RuleBasedRecommendationEngine::readCards(const std::vector<Card> &cards)
{
    QStringList read;
    for (const Card &card : cards) {
        const std::optional<QString> notation = CardReadingRules::cardNotation(card.raw);
        if (notation && *notation != u"back")
            read.append(*notation);
    }
    return read;
}

// With "K" and "A" suited, the positions are 1 and 0, so the ace moves to the front and the result
// is "AKs". A pair such as "77" takes no suffix, whatever suited says. Either rank missing gives
// no notation.
std::optional<QString> RuleBasedRecommendationEngine::handNotation(const std::optional<QString> &firstRank,
                                                                   const std::optional<QString> &secondRank,
                                                                   bool suited)
{
    if (!firstRank || !secondRank)
        return std::nullopt;
    const bool firstIsHigher = rankPosition(*firstRank) <= rankPosition(*secondRank);
    const QString &high = firstIsHigher ? *firstRank : *secondRank;
    const QString &low = firstIsHigher ? *secondRank : *firstRank;
    if (high == low)
        return high + low;
    return high + low + (suited ? u's' : u'o');
}

// Hero ranks A and 7 with board 7, K and 2 count the 7 twice and pass. Three or four of a kind
// pass too.
bool RuleBasedRecommendationEngine::hasPairOrBetter(const QStringList &heroRanks, const QStringList &boardRanks)
{
    const QHash<QString, int> counts = countTexts(heroRanks, boardRanks);
    return std::any_of(counts.cbegin(), counts.cend(), [](int n) { return n >= 2; });
}

bool RuleBasedRecommendationEngine::hasFlushDraw(const QStringList &heroSuits, const QStringList &boardSuits)
{
    // Exactly four: with five of a suit the flush is made, and a made flush is
    // not what this test looks for.
    const QHash<QString, int> counts = countTexts(heroSuits, boardSuits);
    return std::any_of(counts.cbegin(), counts.cend(), [](int n) { return n == 4; });
}

// Marks each rank value once, so repeated ranks do not lengthen a run, then looks for four
// neighbouring values. 9 8 with 7 6 2 reaches a run of four at the 6.
bool RuleBasedRecommendationEngine::hasStraightDraw(const QStringList &heroCards, const QStringList &boardCards)
{
    std::array<bool, 15> present{};
    for (const QStringList *list : {&heroCards, &boardCards}) {
        for (const QString &card : *list) {
            if (!card.isEmpty())
                present[size_t(rankValue(card[0].toUpper()))] = true;
        }
    }
    int distinct = 0;
    for (int value = 2; value <= 14; ++value)
        distinct += present[size_t(value)] ? 1 : 0;
    // Fewer than four distinct ranks cannot form a run of four.
    if (distinct < 4)
        return false;
    int run = 0;
    for (int value = 14; value >= 2; --value) {
        // A gap restarts the count: 9 8 7 5 has four ranks, but its longest run is three.
        run = present[size_t(value)] ? run + 1 : 0;
        if (run >= 4)
            return true;
    }
    return false;
}

// An amount of 12 with a big blind of 2 becomes 6 big blinds. The test above zero also prevents a
// division by zero; without a usable blind the plain amount is shown.
QString RuleBasedRecommendationEngine::formatBigBlinds(const std::optional<QString> &blinds, double amount)
{
    const double bigBlind = AmountParser::parseBigBlind(blinds);
    if (bigBlind > 0)
        return Numbers::formatFixed(amount / bigBlind, 1) + QStringLiteral(" bb");
    return Numbers::formatFixed(amount, 2);
}

// Pot, stack, bet and blinds appear as their stored text, not as parsed numbers, so an amount that
// cannot be parsed is still shown.
QString RuleBasedRecommendationEngine::summary(const QStringList &heroCards, const QStringList &boardCards,
                                               const PlayerInfo &hero, const TableInfo &table)
{
    return QStringLiteral("Hand: ") + joinedOrDash(heroCards) + QStringLiteral(" | Board: ") + joinedOrDash(boardCards)
           + QStringLiteral(" | Pot: ") + orDash(table.pot) + QStringLiteral(" | Stack: ") + orDash(hero.stack)
           + QStringLiteral(" | Bet: ") + orDash(hero.bet) + QStringLiteral(" | Blinds: ") + orDash(table.blinds);
}

QString RuleBasedRecommendationEngine::noSummary()
{
    return kDash;
}

// The checks run from least to most information, and the first that applies returns: no valid
// seat, no readable hero card, no board, then the board rules.
PokerRecommendation RuleBasedRecommendationEngine::recommend(const RecognitionResult &result, int heroIndex) const
{
    // Has to come before the seat is used as an index below. An empty player list ends here for
    // any index.
    if (heroIndex < 0 || size_t(heroIndex) >= result.players.size())
        return advice(PokerAction::wait, std::nullopt, QStringLiteral("No players"), 0.1, kDash);

    const PlayerInfo &hero = result.players[size_t(heroIndex)];
    const TableInfo &table = result.table;
    const QStringList heroCards = readCards(hero.cards);
    const QStringList boardCards = readCards(table.communityCards);
    const std::optional<double> pot = AmountParser::parseOptionalAmount(table.pot);

    const QString summary = RuleBasedRecommendationEngine::summary(heroCards, boardCards, hero, table);

    if (heroCards.isEmpty())
        return advice(PokerAction::wait, std::nullopt, QStringLiteral("No hero cards yet"), 0.2, summary);

    // The board list holds only readable cards, so this branch also runs when none of the board's
    // cards could be read.
    if (boardCards.isEmpty()) {
        // Cards are in card notation here, so rank and suit are the two characters.
        auto rank = [&](qsizetype i) -> std::optional<QString> {
            if (i >= heroCards.size() || heroCards[i].size() < 2)
                return std::nullopt;
            return QString(heroCards[i].front().toUpper());
        };
        auto suit = [&](qsizetype i) -> std::optional<QString> {
            if (i >= heroCards.size() || heroCards[i].size() < 2)
                return std::nullopt;
            return QString(heroCards[i].back().toLower());
        };
        const std::optional<QString> firstSuit = suit(0);
        const std::optional<QString> secondSuit = suit(1);
        // Both suits must be known; a missing one makes the hand count as not suited.
        const bool suited = firstSuit && secondSuit && *firstSuit == *secondSuit;
        // Uses the first two readable cards. With only one, the second rank is absent and the
        // advice is to wait.
        const std::optional<QString> notation = handNotation(rank(0), rank(1), suited);
        if (!notation)
            return advice(PokerAction::wait, std::nullopt, QStringLiteral("Incomplete hand"), 0.2, summary);

        const bool bigBlindKnown = AmountParser::parseBigBlind(table.blinds) > 0;
        // The raise sizes are multiples of the big blind, so no hint is given while that is
        // unknown.
        auto raiseHint = [&](double bigBlinds) -> std::optional<QString> {
            if (!bigBlindKnown)
                return std::nullopt;
            return Numbers::formatFixed(bigBlinds, 1) + QStringLiteral(" bb");
        };
        switch (handClass(*notation)) {
        case HandClass::premium:
            return advice(PokerAction::raise, raiseHint(3.0), QStringLiteral("Premium hand ") + *notation, 0.9,
                          summary);
        case HandClass::strong:
            return advice(PokerAction::raise, raiseHint(2.5), QStringLiteral("Strong hand ") + *notation, 0.75,
                          summary);
        case HandClass::playable:
            return advice(PokerAction::call, std::nullopt, QStringLiteral("Playable hand ") + *notation, 0.55,
                          summary);
        // Hands outside the three listed classes leave the switch and reach the fold below.
        case HandClass::other:
            break;
        }
        return advice(PokerAction::fold, std::nullopt, QStringLiteral("Weak preflop hand"), 0.7, summary);
    }

    QStringList heroRanks, heroSuits, boardRanks, boardSuits;
    for (const QString &card : heroCards) {
        // The first character is the rank and the last the suit; first(1) and last(1) need a text
        // that is not empty.
        heroRanks.append(card.first(1));
        heroSuits.append(card.last(1));
    }
    for (const QString &card : boardCards) {
        boardRanks.append(card.first(1));
        boardSuits.append(card.last(1));
    }
    const bool pair = hasPairOrBetter(heroRanks, boardRanks);
    const bool flushDraw = hasFlushDraw(heroSuits, boardSuits);
    const bool straightDraw = hasStraightDraw(heroCards, boardCards);
    // A pot of 30 with a big blind of 2 gives 15, shown as 7.5 big blinds. If the pot cannot be
    // parsed, the bet is still advised, without an amount.
    const std::optional<QString> halfPot =
        pot ? std::optional<QString>(formatBigBlinds(table.blinds, *pot * 0.5)) : std::nullopt;

    // Tested before the draws, so a hand with both a pair and a draw is reported as the pair, with
    // the higher confidence.
    if (pair)
        return advice(PokerAction::bet, halfPot, QStringLiteral("Pair or better"), 0.7, summary);
    if (flushDraw || straightDraw)
        return advice(PokerAction::bet, halfPot, QStringLiteral("Draw (semi-bluff)"), 0.6, summary);
    return advice(PokerAction::check, std::nullopt, QStringLiteral("No made hand"), 0.5, summary);
}

} // namespace quorvel
