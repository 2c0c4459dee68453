#pragma once

#include "common/Expected.h"
#include "store/LogEntry.h"
#include "store/GameSession.h"

#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace quorvel {

// The application's persistent records: the session log (`LogEntry`) and the
// tracked games (`GameSession`) in one SQLite file whose schema version is
// recorded in the file itself. Lives on the main thread; every change is written
// at once and announced with a signal so the views that list records refresh.
// Every statement takes its values as bound parameters.
class ObjectStore : public QObject {
    Q_OBJECT

public:
    static inline const QString schemaVersion = QStringLiteral("1.0.0");
    static inline const QString fileName = QStringLiteral("quorvel.sqlite");

    // <data location>/Quorvel/quorvel.sqlite, creating the folder when needed.
    static Expected<QString> defaultPath();

    // Opens (or creates) the store at `path`. Fails with a readable reason when the
    // file cannot be opened, is not a database, or holds another schema version.
    static Expected<std::unique_ptr<ObjectStore>> open(const QString &path);

    ~ObjectStore() override;

    QString path() const { return m_path; }

    // The schema version written in the file ("1.0.0").
    Expected<QString> storedSchemaVersion() const;

    // ---- session log ----
    // Every line, oldest first (timestamp, then insertion order).
    Expected<QList<LogEntry>> logEntries() const;
    // Inserts the lines in the given order, in one transaction, and gives each its id.
    Expected<void> insertLogEntries(QList<LogEntry> &entries);
    // Keeps the newest `keep` lines and deletes the rest.
    Expected<void> trimLogEntries(int keep);
    // A flush of the session log: inserts the lines (as insertLogEntries) and
    // keeps the newest `keep`, in one transaction, with one change notice.
    Expected<void> appendLogEntries(QList<LogEntry> &entries, int keep);
    Expected<void> deleteAllLogEntries();

    // ---- game tracker ----
    // Every game, by date ascending (insertion order among equal dates). A row
    // that does not decode fails the whole read, unless `undecodable` is given:
    // then that row is left out and the reason it was is appended there.
    Expected<QList<GameSession>> gameSessions(QStringList *undecodable = nullptr) const;
    Expected<GameSession> gameSession(qint64 id) const;
    // Inserts a new record and sets its `id`. Ids are never reused, not even
    // those of deleted records. A `relatedLog` whose log line no longer exists is
    // stored as no link, as deleting the line would have left it.
    Expected<void> insertGameSession(GameSession &session);
    // Writes all fields of a stored record (`relatedLog` as on insert).
    Expected<void> saveGameSession(const GameSession &session);
    Expected<void> deleteGameSession(qint64 id);
    // Deletes the records in one transaction: all of them or none.
    Expected<void> deleteGameSessions(const QList<qint64> &ids);

signals:
    void logEntriesChanged();
    void gameSessionsChanged();

private:
    ObjectStore(QString path, QString connectionName);

    Expected<void> prepareSchema();
    Expected<void> prepareJournal();
    // The inserts of insertLogEntries inside a transaction the caller holds.
    Expected<QList<qint64>> insertLogRows(const QList<LogEntry> &entries);
    Expected<int> deleteLogRowsBeyond(int keep);

    QString m_path;
    QString m_connectionName;
    QSqlDatabase m_db;
};

} // namespace quorvel
