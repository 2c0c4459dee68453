#pragma once

#include "store/GameSession.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace quorvel {

// The Tracker tab's three filters (a period, a game type and a model-name text)
// and the rules that apply them. Nothing is cached: the Summary, the session list
// and the charts each filter all records again whenever they are rebuilt, with the
// period start taken from the clock at that moment.
struct GameTrackerFilters {
    enum class Period { all, ytd, last90, last30 };
    static constexpr Period allPeriods[] = {Period::all, Period::ytd, Period::last90, Period::last30};

    // "All", "YTD", "Last 90d", "Last 30d": the menu text and the identity.
    static QString rawText(Period period);
    // Exact match only.
    static std::optional<Period> periodFromRawText(const QString &rawText);

    Period period = Period::all;
    std::optional<GameSession::GameType> typeFilter; // none: every type
    QString modelFilter;

    // Where `period` starts, seen at `now` in `timeZone`: 1 January 00:00 of the
    // current year for YTD, the same clock time 90 or 30 calendar days back for the
    // others (daylight-saving changes keep the clock time), none for "All".
    static std::optional<QDateTime> periodStart(Period period, const QDateTime &now, const QTimeZone &timeZone);

    // Whether one record passes the three filters; `start` is the period start,
    // computed once for a whole list. The model filter is active when its text is
    // not blank, and then the text as typed (untrimmed) must occur in the model
    // name, letter case ignored.
    bool matches(const GameSession &session, const std::optional<QDateTime> &start) const;

    // The records of `all` that pass, in the order of `all`.
    QList<GameSession> filteredSessions(const QList<GameSession> &all, const QDateTime &now,
                                        const QTimeZone &timeZone) const;

    friend bool operator==(const GameTrackerFilters &, const GameTrackerFilters &) = default;
};

} // namespace quorvel
