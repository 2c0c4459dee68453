#pragma once

#include "common/Expected.h"
#include "store/GameSession.h"
#include "tracker/GameTrackerFilters.h"
#include "tracker/TrackerTotals.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimeZone>

#include <functional>
#include <optional>

namespace quorvel {

class ObjectStore;

// The Tracker tab's state and commands, apart from its widgets: the filters, the
// stored records (date ascending), the selection (a record's id, found again in
// the records) and the add, edit and delete commands. Every change is written to
// the store at once and then applied to the records in memory (the changed record
// read back by its key), so a change costs the GUI thread one row, not the whole
// table; a change the store announces from elsewhere reads every record again.
// When a write fails the reason is kept for the tab to show and the records are
// read again, so the list never shows a session that is not stored.
class GameTrackerModel : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit GameTrackerModel(ObjectStore *store, QObject *parent = nullptr);

    // The clock and time zone the periods and months are worked out in; the
    // system's by default.
    void setClock(Clock now, QTimeZone timeZone);
    QDateTime now() const { return m_now(); }
    QTimeZone timeZone() const { return m_timeZone; }

    // ---- filters ----
    const GameTrackerFilters &filters() const { return m_filters; }
    void setPeriod(GameTrackerFilters::Period period);
    void setTypeFilter(std::optional<GameSession::GameType> type);
    void setModelFilter(const QString &text);
    // All periods, all types, no model text; the selection stays.
    void resetFilters();

    // ---- records ----
    const QList<GameSession> &allSessions() const { return m_sessions; }
    // Worked out afresh on each call, with the period start taken now.
    QList<GameSession> filteredSessions() const;
    TrackerTotals totals() const { return TrackerTotals::of(filteredSessions()); }
    QStringList usedModels() const;

    // ---- selection ----
    std::optional<qint64> selectionID() const { return m_selection; }
    void setSelectionID(std::optional<qint64> id);
    std::optional<GameSession> selectedSession() const;

    // ---- commands ----
    // A new, unstored cash game dated now with no money and no optional values.
    GameSession newDraft() const;
    // Stores a draft and selects it.
    void insertSession(GameSession draft);
    // An unstored copy of the selected record to edit (its id cleared).
    std::optional<GameSession> editCopy() const;
    // Writes the ten values of `copy` into the stored record `storedId`; the
    // selection stays.
    void applyEdit(const GameSession &copy, qint64 storedId);
    // The toolbar's Delete and the Delete command: the selected record, whether
    // or not the filters show it; nothing without a selection.
    void deleteSelected();
    // A row's context menu: that record; the selection clears only when it was
    // this record.
    void deleteSession(const GameSession &session);
    // The list's own deletion: the records at `offsets` of the rows it showed,
    // deleted together; the selection clears when it was among them.
    void deleteAtOffsets(const QList<int> &offsets, const QList<GameSession> &rows);

    // The last failed write or read, for the tab to show; empty when none.
    QString storeError() const { return m_storeError; }
    void dismissStoreError();

    // Reads every record from the store again.
    void reload();

signals:
    void filtersChanged();
    void sessionsChanged();
    void selectionChanged();
    void storeErrorChanged();

private:
    Expected<void> readStore();
    template <class Write>
    Expected<void> ownWrite(Write write);
    void storeChanged();
    // Puts the stored record `id` (read back) at its place among the records.
    void takeStored(qint64 id);
    void dropStored(const QList<qint64> &ids);
    void setStoreError(const QString &error);
    void wrote(const QString &failure);

    QPointer<ObjectStore> m_store;
    Clock m_now = &QDateTime::currentDateTime;
    QTimeZone m_timeZone = QTimeZone::systemTimeZone();
    GameTrackerFilters m_filters;
    QList<GameSession> m_sessions;
    std::optional<qint64> m_selection;
    QString m_storeError;
    bool m_writing = false;
};

} // namespace quorvel
