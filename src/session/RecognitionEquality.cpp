/*
 * Decides whether two recognition results read the same by reducing them to pairs of texts, each
 * judged by sameText. Lists are compared by size and then position by position, so the same
 * players or notes in another order count as different. No state is kept between calls.
 */
#include "session/RecognitionEquality.h"

namespace quorvel {

namespace {

bool sameCards(const std::vector<Card> &a, const std::vector<Card> &b)
{
    // The loop below indexes both lists by the length of a, so unequal sizes must leave first.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!sameText(a[i].raw, b[i].raw))
            return false;
    }
    return true;
}

bool samePlayer(const PlayerInfo &a, const PlayerInfo &b)
{
    return sameText(a.name, b.name) && sameText(a.stack, b.stack) && sameText(a.bet, b.bet)
        && sameCards(a.cards, b.cards);
}

} // namespace

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Plain ASCII texts that differ cannot be equivalent; only the rest pays for
    // normalising.
    auto isAscii = [](const QString &text) {
        for (QChar c : text) {
            if (c.unicode() >= 0x80)
                return false;
        }
        return true;
    };
    // Both sides must be ASCII to skip normalising: the Kelvin sign U+212A is not ASCII, yet it
    // decomposes to a plain "K" and so equals it.
    if (isAscii(a) && isAscii(b))
        return false;
    return a.normalized(QString::NormalizationForm_D) == b.normalized(QString::NormalizationForm_D);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    // Presence already matches here, so an absent a means both are absent, which counts as equal.
    return !a || sameText(*a, *b);
}

bool sameRecognition(const RecognitionResult &a, const RecognitionResult &b)
{
    if (!sameText(a.message, b.message))
        return false;
    if (a.players.size() != b.players.size())
        return false;
    for (std::size_t i = 0; i < a.players.size(); ++i) {
        if (!samePlayer(a.players[i], b.players[i]))
            return false;
    }
    if (!sameCards(a.table.communityCards, b.table.communityCards) || !sameText(a.table.pot, b.table.pot)
        || !sameText(a.table.blinds, b.table.blinds))
        return false;
    if (a.detectedNotes.size() != b.detectedNotes.size())
        return false;
    for (qsizetype i = 0; i < a.detectedNotes.size(); ++i) {
        if (!sameText(a.detectedNotes[i], b.detectedNotes[i]))
            return false;
    }
    return true;
}

} // namespace quorvel
