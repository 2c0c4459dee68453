#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace quorvel {

// One played poker session, cash game or tournament. A plain value: the object
// store gives it its identity (`id`) when it is inserted and persists changes on
// save. The record does not validate its values: negative money or a place above
// the number of entrants are storable, and `net` / `isITM` define how they count.
struct GameSession {
    enum class GameType { cash, tournament };

    static constexpr GameType allGameTypes[] = {GameType::cash, GameType::tournament};

    // "Cash" / "Tournament": the display text and the stored form.
    static QString rawText(GameType type);
    // Exact match only: "cash" is not "Cash".
    static std::optional<GameType> gameType(const QString &rawText);

    qint64 id = 0; // 0 until the store has inserted the record

    QDateTime date; // read from the store in UTC; compare as instants
    GameType type = GameType::cash;
    double invested = 0;
    double cashOut = 0;
    std::optional<qint64> place;
    std::optional<qint64> entrants;
    std::optional<qint64> prizePlaces;
    std::optional<QString> modelName;
    std::optional<QString> notes;
    // Identifier of a stored session-log line; nothing sets it today, but it is
    // kept, copied and written back like every other field.
    std::optional<qint64> relatedLog;

    bool isStored() const { return id > 0; }

    // Money taken out minus money put in, unrounded, for either type.
    double net() const { return cashOut - invested; }

    // Whether a tournament finished in the money; absent for cash games and when
    // the place or the number of paid places is unknown. Entrants play no part.
    std::optional<bool> isITM() const;

    // Field-by-field equality of the stored values (identity included).
    friend bool operator==(const GameSession &, const GameSession &) = default;
};

} // namespace quorvel
