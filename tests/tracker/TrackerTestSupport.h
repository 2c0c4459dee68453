/*
 * Builds `GameSession` values and moments in time for the tracker tests, without touching a store
 * or assigning ids. The builders are layered: a tournament starts out as a cash game, and the
 * compact text records go through both builders before their own amounts are filled in. Times are
 * read in one named zone unless the caller passes another, so results don't depend on the
 * machine's zone. The twelve-session table stands apart: it fills its sessions directly and dates
 * them relative to an end the caller supplies.
 */
#pragma once

#include "store/GameSession.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace quorvel::test {

// What `make` returns while the user's locale is `name`.
template <class Make>
auto inLocale(const QString &name, Make make)
{
    // A default-constructed `QLocale` takes on the current default, so it has to be made before
    // `setDefault` replaces that.
    const QLocale saved;
    QLocale::setDefault(QLocale(name));
    auto result = make();
    QLocale::setDefault(saved);
    return result;
}

inline const QTimeZone &berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// "yyyy-MM-dd hh:mm[:ss]" as a moment in `zone`.
inline QDateTime localTime(const QString &text, const QTimeZone &zone = berlin())
{
    // "2024-05-01 20:00" has exactly 16 characters; anything longer is read with seconds.
    const QString format = text.size() > 16 ? QStringLiteral("yyyy-MM-dd hh:mm:ss") : QStringLiteral("yyyy-MM-dd hh:mm");
    QDateTime parsed = QDateTime::fromString(text, format);
    // Only the date and clock reading are kept from the parsed value and then placed in `zone`:
    // 20:00 on 2024-05-01 in Berlin is 18:00 UTC, whatever the machine's own zone.
    return QDateTime(parsed.date(), parsed.time(), zone);
}

// A missing or invalid date becomes a fixed evening, so two sessions built without one carry the
// same date.
inline GameSession cashGame(double invested, double cashOut, const QDateTime &date = QDateTime())
{
    GameSession session;
    session.type = GameSession::GameType::cash;
    session.invested = invested;
    session.cashOut = cashOut;
    session.date = date.isValid() ? date : localTime(QStringLiteral("2024-05-01 20:00"));
    return session;
}

// Invested is 10 and cashed out 0 until the caller changes them. Entrants are not set here.
inline GameSession tournament(std::optional<qint64> place, std::optional<qint64> prizePlaces,
                              const QDateTime &date = QDateTime())
{
    GameSession session = cashGame(10, 0, date);
    session.type = GameSession::GameType::tournament;
    session.place = place;
    session.prizePlaces = prizePlaces;
    return session;
}

// `nullopt` removes a name the session had, while an empty string is stored as a name that is
// present but empty.
inline GameSession named(GameSession session, const std::optional<QString> &model)
{
    session.modelName = model;
    return session;
}

} // namespace quorvel::test

#include <QStringList>

namespace quorvel::test {

// Records written compactly for test tables, separated by spaces:
//   c:<invested>:<cashOut>                         a cash game
//   t:<invested>:<cashOut>:<place>:<prizePlaces>   a tournament ("-" for absent)
// An optional "@<model>" ends a record ("@" alone: an empty name).
inline QList<GameSession> records(const QString &written)
{
    QList<GameSession> list;
    int minute = 0;
    for (const QString &word : written.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        QString body = word;
        std::optional<QString> model;
        if (const qsizetype at = word.indexOf(QLatin1Char('@')); at >= 0) {
            // "c:10:20@" gives a present but empty name; without the "@" the optional stays unset.
            model = word.mid(at + 1);
            body = word.left(at);
        }
        const QStringList parts = body.split(QLatin1Char(':'));
        const auto optionalNumber = [](const QString &text) -> std::optional<qint64> {
            if (text == QLatin1String("-"))
                return std::nullopt;
            return text.toLongLong();
        };
        // Records lie one minute apart in written order, the first at 20:00 and the second at
        // 20:01, so sorting by date keeps that order.
        const QDateTime date = localTime(QStringLiteral("2024-05-01 20:00")).addSecs(60 * minute++);
        GameSession session = parts[0] == QLatin1String("t")
                                  ? tournament(optionalNumber(parts[3]), optionalNumber(parts[4]), date)
                                  : cashGame(0, 0, date);
        // Set after the builders have run, because `tournament` puts in its own 10 and 0.
        session.invested = parts[1].toDouble();
        session.cashOut = parts[2].toDouble();
        session.modelName = model;
        list.append(session);
    }
    return list;
}

} // namespace quorvel::test

namespace quorvel::test {

// Twelve sessions over four months: cash games and tournaments, three models and
// some without one, wins and losses — what a player's tracker might hold.
inline QList<GameSession> seededSessions(const QDateTime &end)
{
    struct Seed {
        int daysBefore;
        bool isTournament;
        double invested;
        double cashOut;
        int place, entrants, prizePlaces; // 0: not set
        const char *model;                // nullptr: none
    };
    // Ordered from oldest to newest. The tournament 16 days before the end has entrants and prize
    // places but no place.
    const Seed seeds[] = {
        {118, false, 100, 180, 0, 0, 0, "GTO v2"},      {110, true, 55, 0, 41, 180, 27, "GTO v2"},
        {101, false, 200, 120.5, 0, 0, 0, "Base rules"}, {93, true, 22, 96, 4, 120, 18, nullptr},
        {80, false, 50, 50, 0, 0, 0, "exploit-7"},       {66, true, 109, 640, 2, 90, 12, "GTO v2"},
        {52, false, 400, 310, 0, 0, 0, "Base rules"},    {40, true, 11, 0, 15, 60, 9, "exploit-7"},
        {27, false, 25, 61.25, 0, 0, 0, nullptr},        {16, true, 33, 0, 0, 45, 6, "GTO v2"},
        {8, false, 150, 260, 0, 0, 0, "GTO v2"},         {2, true, 5.5, 12, 3, 200, 30, "Base rules"},
    };
    QList<GameSession> sessions;
    for (const Seed &seed : seeds) {
        GameSession session;
        session.date = end.addDays(-seed.daysBefore);
        session.type = seed.isTournament ? GameSession::GameType::tournament : GameSession::GameType::cash;
        session.invested = seed.invested;
        session.cashOut = seed.cashOut;
        // A zero is skipped so that the optional stays empty instead of holding 0.
        if (seed.place)
            session.place = seed.place;
        if (seed.entrants)
            session.entrants = seed.entrants;
        if (seed.prizePlaces)
            session.prizePlaces = seed.prizePlaces;
        if (seed.model)
            session.modelName = QString::fromUtf8(seed.model);
        if (seed.daysBefore == 66)
            session.notes = QStringLiteral("Final table, short-handed for the last hour.");
        sessions.append(session);
    }
    return sessions;
}

} // namespace quorvel::test
