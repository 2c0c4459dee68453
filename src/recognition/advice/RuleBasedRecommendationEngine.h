#pragma once

#include "recognition/advice/PokerRecommendationEngineProtocol.h"

#include <QStringList>

#include <optional>

namespace quorvel {

// The built-in advice: a starting-hand table before the flop and three hand tests
// after it. Keeps no state; the same table always gives the same advice.
class RuleBasedRecommendationEngine final : public PokerRecommendationEngineProtocol {
public:
    PokerRecommendation recommend(const RecognitionResult &result, int heroIndex) const override;

    // The cards the rules look at: the texts in card notation, leaving out backs,
    // empty texts and texts that are not card notation (a misread "10h" must not
    // count as a card).
    static QStringList readCards(const std::vector<Card> &cards);

    // The one-line summary every advice carries ("Hand: … | Board: … | Pot: … |
    // Stack: … | Bet: … | Blinds: …", a dash for what is missing), and the dash
    // alone when there is no hero to advise.
    static QString summary(const QStringList &heroCards, const QStringList &boardCards, const PlayerInfo &hero,
                           const TableInfo &table);
    static QString noSummary();

    // "AA", "AKs", "T9o": the higher rank first; absent when a rank is missing.
    static std::optional<QString> handNotation(const std::optional<QString> &firstRank,
                                               const std::optional<QString> &secondRank, bool suited);
    // Some rank occurs at least twice among hero and board (a board pair counts).
    static bool hasPairOrBetter(const QStringList &heroRanks, const QStringList &boardRanks);
    // Some suit occurs exactly four times.
    static bool hasFlushDraw(const QStringList &heroSuits, const QStringList &boardSuits);
    // Four consecutive distinct rank values (ace high only) among all cards.
    static bool hasStraightDraw(const QStringList &heroCards, const QStringList &boardCards);
    // "7.5 bb" when the blinds give a big blind, else the plain amount "15.00";
    // always with a point as decimal mark.
    static QString formatBigBlinds(const std::optional<QString> &blinds, double amount);
};

} // namespace quorvel
