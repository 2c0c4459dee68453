/*
 * Holds the records in memory in the store's order and keeps them in step with the store. A
 * command runs its store call inside ownWrite, which silences the store's change signal, then
 * reports through wrote and, on success, patches the list with takeStored or dropStored. A failed
 * write, or a change signal outside ownWrite, leads to a full read instead. Filters never alter
 * the list; they are applied to it when filteredSessions is called. The selection is only an id,
 * so it survives a reload and may name a record that is no longer there.
 */
#include "tracker/GameTrackerModel.h"

#include "store/ObjectStore.h"
#include "tracker/UsedModels.h"

#include <algorithm>

namespace quorvel {

GameTrackerModel::GameTrackerModel(ObjectStore *store, QObject *parent) : QObject(parent), m_store(store)
{
    if (m_store)
        connect(m_store, &ObjectStore::gameSessionsChanged, this, &GameTrackerModel::storeChanged);
    reload();
}

void GameTrackerModel::setClock(Clock now, QTimeZone timeZone)
{
    // filtersChanged is sent without comparing, since a std::function cannot be compared with
    // another and a new clock or zone can move the period start.
    m_now = std::move(now);
    m_timeZone = std::move(timeZone);
    emit filtersChanged();
}

void GameTrackerModel::setPeriod(GameTrackerFilters::Period period)
{
    if (m_filters.period == period)
        return;
    m_filters.period = period;
    emit filtersChanged();
}

void GameTrackerModel::setTypeFilter(std::optional<GameSession::GameType> type)
{
    if (m_filters.typeFilter == type)
        return;
    m_filters.typeFilter = type;
    emit filtersChanged();
}

void GameTrackerModel::setModelFilter(const QString &text)
{
    if (m_filters.modelFilter == text)
        return;
    m_filters.modelFilter = text;
    emit filtersChanged();
}

void GameTrackerModel::resetFilters()
{
    const GameTrackerFilters cleared;
    if (m_filters == cleared)
        return;
    m_filters = cleared;
    emit filtersChanged();
}

QList<GameSession> GameTrackerModel::filteredSessions() const
{
    return m_filters.filteredSessions(m_sessions, m_now(), m_timeZone);
}

QStringList GameTrackerModel::usedModels() const { return quorvel::usedModels(m_sessions); }

void GameTrackerModel::setSelectionID(std::optional<qint64> id)
{
    if (m_selection == id)
        return;
    m_selection = id;
    emit selectionChanged();
}

std::optional<GameSession> GameTrackerModel::selectedSession() const
{
    if (!m_selection)
        return std::nullopt;
    const auto found = std::find_if(m_sessions.cbegin(), m_sessions.cend(),
                                    [this](const GameSession &s) { return s.id == *m_selection; });
    if (found == m_sessions.cend())
        return std::nullopt;
    return *found;
}

GameSession GameTrackerModel::newDraft() const
{
    GameSession draft;
    draft.date = m_now();
    draft.type = GameSession::GameType::cash;
    return draft;
}

void GameTrackerModel::insertSession(GameSession draft)
{
    if (!m_store)
        return;
    // The id is cleared before storing, and after a successful insert draft must carry the id it
    // was stored under, because the list update and the selection both use it.
    draft.id = 0;
    const auto inserted = ownWrite([&] { return m_store->insertGameSession(draft); });
    if (!inserted) {
        wrote(QStringLiteral("The new session was not saved: %1").arg(inserted.error()));
        return;
    }
    wrote(QString());
    // The record enters the list before it is selected, so that selectedSession already finds it
    // when selectionChanged goes out.
    takeStored(draft.id);
    setSelectionID(draft.id);
}

std::optional<GameSession> GameTrackerModel::editCopy() const
{
    auto copy = selectedSession();
    if (copy)
        copy->id = 0;
    return copy;
}

void GameTrackerModel::applyEdit(const GameSession &copy, qint64 storedId)
{
    if (!m_store)
        return;
    GameSession edited = copy;
    // editCopy hands the copy out with id 0; the stored id has to be put back for the save to
    // reach the right record.
    edited.id = storedId;
    const auto saved = ownWrite([&] { return m_store->saveGameSession(edited); });
    wrote(saved ? QString() : QStringLiteral("The changes were not saved: %1").arg(saved.error()));
    if (saved)
        takeStored(storedId);
}

void GameTrackerModel::deleteSelected()
{
    const auto selected = selectedSession();
    if (!selected || !m_store)
        return;
    const qint64 id = selected->id;
    const auto deleted = ownWrite([&] { return m_store->deleteGameSession(id); });
    wrote(deleted ? QString() : QStringLiteral("The session was not deleted: %1").arg(deleted.error()));
    if (deleted)
        dropStored({id});
    setSelectionID(std::nullopt);
}

void GameTrackerModel::deleteSession(const GameSession &session)
{
    if (!m_store)
        return;
    // The session may be a row of the list that the deletion changes.
    const qint64 id = session.id;
    const auto deleted = ownWrite([&] { return m_store->deleteGameSession(id); });
    wrote(deleted ? QString() : QStringLiteral("The session was not deleted: %1").arg(deleted.error()));
    if (deleted)
        dropStored({id});
    if (m_selection == id)
        setSelectionID(std::nullopt);
}

void GameTrackerModel::deleteAtOffsets(const QList<int> &offsets, const QList<GameSession> &rows)
{
    if (!m_store)
        return;
    QList<int> sorted = offsets;
    std::sort(sorted.begin(), sorted.end());
    QList<qint64> ids;
    bool selectionGone = false;
    // Offsets count positions in rows, the list as it was shown, not in m_sessions: with rows
    // holding ids 4 and 9, offset 1 means id 9. Offsets outside rows are skipped.
    for (int offset : sorted) {
        if (offset < 0 || offset >= rows.size())
            continue;
        ids.append(rows[offset].id);
        if (m_selection == rows[offset].id)
            selectionGone = true;
    }
    const auto deleted = ownWrite([&] { return m_store->deleteGameSessions(ids); });
    wrote(deleted ? QString() : QStringLiteral("The sessions were not deleted: %1").arg(deleted.error()));
    if (deleted)
        dropStored(ids);
    if (selectionGone)
        setSelectionID(std::nullopt);
}

void GameTrackerModel::wrote(const QString &failure)
{
    if (failure.isEmpty()) {
        setStoreError(QString());
        return;
    }
    // The list shows what the store holds, not what was meant to be written.
    const auto reloaded = readStore();
    setStoreError(reloaded ? failure : failure + QLatin1Char('\n') + reloaded.error());
}

template <class Write>
Expected<void> GameTrackerModel::ownWrite(Write write)
{
    // While the flag is up, storeChanged ignores the store's signal. This covers signals delivered
    // before write() returns; one delivered later causes a full reload.
    m_writing = true;
    auto result = write();
    m_writing = false;
    return result;
}

void GameTrackerModel::storeChanged()
{
    // Our own writes update the list in place; a change made elsewhere is read in full.
    if (!m_writing)
        reload();
}

namespace {

// The store's order: date ascending, then id (the order of insertion).
bool storedBefore(const GameSession &a, const GameSession &b)
{
    // Comparing milliseconds first keeps records of the same moment in id order: of ids 9 and 7
    // with equal dates, 7 comes first.
    const qint64 left = a.date.toMSecsSinceEpoch();
    const qint64 right = b.date.toMSecsSinceEpoch();
    return left != right ? left < right : a.id < b.id;
}

} // namespace

void GameTrackerModel::takeStored(qint64 id)
{
    // The record as the store now holds it (a link to a vanished log line is
    // dropped there, the date comes back in UTC), read by its key alone.
    auto stored = m_store->gameSession(id);
    if (!stored) {
        reload();
        return;
    }
    // The old entry goes first, as an edit may have moved the date. With days 1, 3 and 5, changing
    // 5 to 2 leaves 1 and 3; upper_bound then points at 3 and the record is inserted at index 1.
    // The list must already be sorted by storedBefore.
    m_sessions.removeIf([id](const GameSession &s) { return s.id == id; });
    const auto at = std::upper_bound(m_sessions.cbegin(), m_sessions.cend(), *stored, storedBefore);
    m_sessions.insert(at - m_sessions.cbegin(), std::move(stored.value()));
    emit sessionsChanged();
}

void GameTrackerModel::dropStored(const QList<qint64> &ids)
{
    const qsizetype removed = m_sessions.removeIf([&ids](const GameSession &s) { return ids.contains(s.id); });
    if (removed > 0)
        emit sessionsChanged();
}

void GameTrackerModel::reload()
{
    // A successful read does not clear an earlier error; that is left to the next successful write
    // or to dismissStoreError.
    if (const auto reloaded = readStore(); !reloaded)
        setStoreError(reloaded.error());
}

Expected<void> GameTrackerModel::readStore()
{
    // m_store is a QPointer, so it also turns null when the store is destroyed; the list is then
    // emptied.
    if (!m_store) {
        m_sessions.clear();
        emit sessionsChanged();
        return {};
    }
    // One record the store cannot decode (a type this version does not know)
    // must not hide all the others: they are shown and it is named.
    QStringList undecodable;
    auto sessions = m_store->gameSessions(&undecodable);
    // On this failure the records already in memory stay as they were.
    if (!sessions)
        return makeError(QStringLiteral("The sessions could not be read: %1").arg(sessions.error()));
    m_sessions = std::move(sessions.value());
    emit sessionsChanged();
    if (undecodable.isEmpty())
        return {};
    // Five undecodable records give three reasons followed by "… and 2 more." The list has been
    // replaced by now, so an error returned from here does not mean that nothing was read.
    constexpr qsizetype named = 3;
    QString reasons = undecodable.mid(0, named).join(QLatin1Char('\n'));
    if (undecodable.size() > named)
        reasons += QStringLiteral("\n… and %1 more.").arg(undecodable.size() - named);
    return makeError(QStringLiteral("Some sessions could not be read and are not shown:\n%1").arg(reasons));
}

void GameTrackerModel::setStoreError(const QString &error)
{
    if (m_storeError == error)
        return;
    m_storeError = error;
    emit storeErrorChanged();
}

void GameTrackerModel::dismissStoreError() { setStoreError(QString()); }

} // namespace quorvel
