/*
 * Decides which records the three filters let through. The period is first turned into one start
 * moment and the model text into a lower-cased needle; passesFilters then tests a record against
 * both and the type. matches and filteredSessions both end in that function, so a lone record and
 * a whole list follow the same rules. filteredSessions prepares start and needle once before its
 * loop, while matches expects its caller to have worked out the start.
 */
#include "tracker/GameTrackerFilters.h"

#include "tracker/TrackerText.h"

namespace quorvel {

QString GameTrackerFilters::rawText(Period period)
{
    switch (period) {
    case Period::all:
        return QStringLiteral("All");
    case Period::ytd:
        return QStringLiteral("YTD");
    case Period::last90:
        return QStringLiteral("Last 90d");
    case Period::last30:
        return QStringLiteral("Last 30d");
    }
    return QString();
}

std::optional<GameTrackerFilters::Period> GameTrackerFilters::periodFromRawText(const QString &text)
{
    for (Period period : allPeriods) {
        if (rawText(period) == text)
            return period;
    }
    return std::nullopt;
}

std::optional<QDateTime> GameTrackerFilters::periodStart(Period period, const QDateTime &now,
                                                         const QTimeZone &timeZone)
{
    if (period == Period::all || !now.isValid())
        return std::nullopt;
    // The year must be read in the caller's zone: 31 December 23:30 UTC is already 1 January at
    // UTC+1, so YTD starts in the new year.
    const QDateTime local = now.toTimeZone(timeZone);
    QDateTime start;
    switch (period) {
    case Period::all:
        return std::nullopt;
    case Period::ytd:
        start = QDateTime(QDate(local.date().year(), 1, 1), QTime(0, 0), timeZone);
        break;
    case Period::last90:
        start = local.addDays(-90);
        break;
    case Period::last30:
        start = local.addDays(-30);
        break;
    }
    if (!start.isValid())
        return std::nullopt;
    return start;
}

namespace {

// The lower-cased model text a name must contain; empty when the text is blank
// and so filters nothing.
QString modelNeedle(const QString &modelFilter)
{
    if (TrackerText::trimmedHorizontalSpace(modelFilter).isEmpty())
        return QString();
    return modelFilter.toLower();
}

bool passesFilters(const GameSession &session, const std::optional<QDateTime> &start,
                   const std::optional<GameSession::GameType> &typeFilter, const QString &needle)
{
    // A record dated exactly at the start passes, and dates after now are not held back.
    if (start && session.date < *start)
        return false;
    if (typeFilter && session.type != *typeFilter)
        return false;
    if (needle.isEmpty())
        return true;
    // A record without a model name counts as empty text here, so an active needle rejects it.
    return session.modelName.value_or(QString()).toLower().contains(needle);
}

} // namespace

bool GameTrackerFilters::matches(const GameSession &session, const std::optional<QDateTime> &start) const
{
    return passesFilters(session, start, typeFilter, modelNeedle(modelFilter));
}

QList<GameSession> GameTrackerFilters::filteredSessions(const QList<GameSession> &all, const QDateTime &now,
                                                        const QTimeZone &timeZone) const
{
    std::optional<QDateTime> start = periodStart(period, now, timeZone);
    // Compared as UTC, each comparison is one of two numbers; the records come
    // from the store in UTC too.
    if (start)
        start = start->toUTC();
    // The model text is trimmed and lower-cased once, not once per record.
    const QString needle = modelNeedle(modelFilter);
    const auto matches = [&](const GameSession &session, const std::optional<QDateTime> &from) {
        return passesFilters(session, from, typeFilter, needle);
    };
    // Counts the records that pass before the first rejected one. If the third of five fails,
    // firstOut is 2: records 0 and 1 are copied as a block and testing resumes at index 3.
    qsizetype firstOut = 0;
    while (firstOut < all.size() && matches(all[firstOut], start))
        ++firstOut;
    if (firstOut == all.size())
        return all; // nothing filtered out: the same list, not a copy
    QList<GameSession> kept;
    kept.reserve(all.size());
    kept.append(all.mid(0, firstOut));
    for (qsizetype i = firstOut + 1; i < all.size(); ++i) {
        if (matches(all[i], start))
            kept.append(all[i]);
    }
    return kept;
}

} // namespace quorvel
