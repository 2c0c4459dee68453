/*
 * Converts a game type to and from its stored text, and works out whether a tournament was paid.
 */
#include "store/GameSession.h"

namespace quorvel {

QString GameSession::rawText(GameType type)
{
    switch (type) {
    case GameType::cash:
        return QStringLiteral("Cash");
    case GameType::tournament:
        return QStringLiteral("Tournament");
    }
    return QString();
}

std::optional<GameSession::GameType> GameSession::gameType(const QString &rawText)
{
    for (GameType type : allGameTypes) {
        if (GameSession::rawText(type) == rawText)
            return type;
    }
    return std::nullopt;
}

std::optional<bool> GameSession::isITM() const
{
    if (type != GameType::tournament || !place || !prizePlaces)
        return std::nullopt;
    // Both numbers must be at least 1: place 3 with 5 paid is true, place 0 is false.
    return *place >= 1 && *prizePlaces >= 1 && *place <= *prizePlaces;
}

} // namespace quorvel
