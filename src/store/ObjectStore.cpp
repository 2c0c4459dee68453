/*
 * Keeps session-log lines and games in a SQLite file through one named Qt connection per store. A
 * store is obtained from open(), which picks the journal mode, then checks or creates the tables,
 * and hands the object over only when both succeeded. Records pass through small converters
 * between C++ and SQL values, with NULL standing for absent optionals. Writes that take several
 * statements run inside a Transaction whose destructor undoes them on an early return. Change
 * signals go out after the write has succeeded, so a slot that reads the store sees the new state.
 */
#include "store/ObjectStore.h"

#include <QAtomicInteger>
#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <cmath>

namespace quorvel {

namespace {

// Each store gets its own connection so tests (and a store reopened while the old
// one is still alive) never share a handle.
QString nextConnectionName()
{
    // The counter is shared by the whole process and fetchAndAdd returns the old value, so the
    // first name ends in 1, the next in 2. Uniqueness needs only the atomic add, hence the relaxed
    // ordering.
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("quorvel-object-store-%1").arg(counter.fetchAndAddRelaxed(1) + 1);
}

QString sqlReason(const QSqlError &error)
{
    const QString text = error.text().trimmed();
    return text.isEmpty() ? QStringLiteral("unknown database error") : text;
}

// Runs one statement with bound values; the error names what was being done.
Expected<void> run(QSqlQuery &query, const QString &what)
{
    if (!query.exec())
        return makeError(QStringLiteral("Could not %1: %2").arg(what, sqlReason(query.lastError())));
    return {};
}

Expected<void> runSql(const QSqlDatabase &db, const QString &sql, const QString &what,
                      const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        return makeError(QStringLiteral("Could not %1: %2").arg(what, sqlReason(query.lastError())));
    for (const QVariant &value : values)
        query.addBindValue(value);
    return run(query, what);
}

// Times are stored as UTC milliseconds so ordering in SQL is numeric.
QVariant timeValue(const QDateTime &time)
{
    // An invalid time becomes a typed NULL. The date and timestamp columns are NOT NULL, so the
    // writing methods refuse such times before they bind.
    if (!time.isValid())
        return QVariant(QMetaType::fromType<qint64>());
    return QVariant(time.toMSecsSinceEpoch());
}

QDateTime timeFrom(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC).toLocalTime();
}

// An absent value is bound as a NULL of the column's type, so integerFrom reads it back as absent
// and a stored 0 stays distinct from it.
QVariant optionalInteger(const std::optional<qint64> &value)
{
    return value ? QVariant(*value) : QVariant(QMetaType::fromType<qint64>());
}

// Qt Sql binds a null QString as SQL NULL; an empty text must stay a text.
QVariant textValue(const QString &text)
{
    return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
}

QVariant optionalText(const std::optional<QString> &value)
{
    return value ? textValue(*value) : QVariant(QMetaType::fromType<QString>());
}

std::optional<qint64> integerFrom(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}

std::optional<QString> textFrom(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    return value.toString();
}

// A transaction that rolls back unless committed.
class Transaction {
public:
    // Starts the transaction at once; m_open stays false when that fails, and then the destructor
    // has nothing to roll back. The object holds a reference, so it must not outlive the store's
    // connection.
    explicit Transaction(QSqlDatabase &db) : m_db(db), m_open(db.transaction()) {}
    ~Transaction()
    {
        if (m_open)
            m_db.rollback();
    }
    bool isOpen() const { return m_open; }
    Expected<void> commit()
    {
        // Cleared before the attempt so the destructor does not roll back a second time: from here
        // on this method settles the outcome itself.
        m_open = false;
        if (!m_db.commit()) {
            // The reason is read before the rollback, which could replace the connection's last
            // error.
            const QString reason = sqlReason(m_db.lastError());
            m_db.rollback();
            return makeError(QStringLiteral("Could not save changes: %1").arg(reason));
        }
        return {};
    }

private:
    QSqlDatabase &m_db;
    bool m_open;
};

// A game's date as the instant it is, in UTC: the tracker compares and sorts
// thousands of them, and a local-time date costs a time-zone lookup each time.
// Views show it in the user's time zone.
QDateTime instantFrom(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    return QDateTime::fromMSecsSinceEpoch(value.toLongLong(), Qt::UTC);
}

// gameFromRow reads these columns by position, so a change of order or a new column here must be
// matched by its indexes 0 to 10.
const QString gameColumns = QStringLiteral(
    "id, date, type, invested, cash_out, place, entrants, prize_places, model_name, notes, related_log");

// Decodes the current row; the query must already stand on one. The type text is the only column
// that can make it fail, and the message carries the row's id so the game can be found.
Expected<GameSession> gameFromRow(const QSqlQuery &query)
{
    GameSession session;
    session.id = query.value(0).toLongLong();
    session.date = instantFrom(query.value(1));
    const QString typeText = query.value(2).toString();
    const auto type = GameSession::gameType(typeText);
    if (!type) {
        // The stored text is inserted last, so a percent marker inside it is not taken for a
        // placeholder.
        return makeError(QStringLiteral("Stored game %1 has an unknown game type \"%2\".")
                             .arg(session.id)
                             .arg(typeText));
    }
    session.type = *type;
    session.invested = query.value(3).toDouble();
    session.cashOut = query.value(4).toDouble();
    session.place = integerFrom(query.value(5));
    session.entrants = integerFrom(query.value(6));
    session.prizePlaces = integerFrom(query.value(7));
    session.modelName = textFrom(query.value(8));
    session.notes = textFrom(query.value(9));
    session.relatedLog = integerFrom(query.value(10));
    return session;
}

// SQLite stores NaN as NULL, which the NOT NULL columns would refuse with a less
// helpful message.
Expected<void> checkMoney(const GameSession &session)
{
    if (std::isnan(session.invested) || std::isnan(session.cashOut))
        return makeError(QStringLiteral("The amounts of a game must be numbers."));
    return {};
}

} // namespace

Expected<QString> ObjectStore::defaultPath()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return makeError(QStringLiteral("The user's data folder is unknown."));
    const QString folder = QDir(base).filePath(QStringLiteral("Quorvel"));
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir())
        return makeError(QStringLiteral("Could not create the data folder %1.").arg(QDir::toNativeSeparators(folder)));
    return QDir(folder).filePath(fileName);
}

ObjectStore::ObjectStore(QString path, QString connectionName)
    : m_path(std::move(path)), m_connectionName(std::move(connectionName))
{
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(m_path);
}

ObjectStore::~ObjectStore()
{
    // The order matters: Qt expects no QSqlDatabase copy or query to use a connection when it is
    // removed, so the member is replaced by an empty handle before removeDatabase.
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

// Turns the first failing step into an error; the unique_ptr then destroys the half-prepared
// store, which closes and unregisters its connection.
Expected<std::unique_ptr<ObjectStore>> ObjectStore::open(const QString &path)
{
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        return makeError(QStringLiteral("The SQLite driver of Qt Sql is not installed."));
    // A missing file is accepted, as SQLite creates it, but SQLite does not create folders, so the
    // parent has to exist.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return makeError(QStringLiteral("%1 is not a file.").arg(QDir::toNativeSeparators(path)));
    if (!info.dir().exists())
        return makeError(QStringLiteral("The folder of %1 does not exist.").arg(QDir::toNativeSeparators(path)));

    std::unique_ptr<ObjectStore> store(new ObjectStore(path, nextConnectionName()));
    if (!store->m_db.open()) {
        return makeError(QStringLiteral("Could not open %1: %2")
                             .arg(QDir::toNativeSeparators(path), sqlReason(store->m_db.lastError())));
    }
    // The journal mode comes first because SQLite cannot switch to WAL inside a transaction, and
    // prepareSchema opens one. SQLite may read the file only at its first statement, so a file
    // that is no database can pass m_db.open() and fail here.
    if (auto journal = store->prepareJournal(); !journal) {
        return makeError(QStringLiteral("Could not use %1: %2").arg(QDir::toNativeSeparators(path), journal.error()));
    }
    if (auto prepared = store->prepareSchema(); !prepared) {
        return makeError(QStringLiteral("Could not use %1: %2").arg(QDir::toNativeSeparators(path), prepared.error()));
    }
    return store;
}

Expected<void> ObjectStore::prepareJournal()
{
    // The session log is written every 0.75 s on the GUI thread. With a write-ahead
    // log a commit appends to one file and, at synchronous=NORMAL, waits for the
    // disk only at checkpoints instead of at every commit; the database still
    // never corrupts, and at worst the last commits before a power loss are gone.
    // A file system without shared memory keeps its old journal, which only costs
    // speed.
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
        return makeError(QStringLiteral("could not choose the journal: %1").arg(sqlReason(query.lastError())));
    query.finish();
    return runSql(m_db, QStringLiteral("PRAGMA synchronous = NORMAL"), QStringLiteral("choose the sync mode"));
}

Expected<void> ObjectStore::prepareSchema()
{
    // Nullify a game's link when its log line is deleted (SQLite leaves foreign
    // keys unenforced unless asked, per connection).
    if (auto on = runSql(m_db, QStringLiteral("PRAGMA foreign_keys = ON"), QStringLiteral("enable foreign keys")); !on)
        return on;

    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return makeError(sqlReason(m_db.lastError()));

    if (auto meta = runSql(m_db,
                           QStringLiteral("CREATE TABLE IF NOT EXISTS store_meta ("
                                          "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)"),
                           QStringLiteral("create the schema table"));
        !meta)
        return meta;

    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM store_meta WHERE key = ?"));
    query.addBindValue(QStringLiteral("schemaVersion"));
    if (auto read = run(query, QStringLiteral("read the schema version")); !read)
        return read;
    // With a version row the tables are taken to exist, and only an exact text match is accepted;
    // no row means a new store.
    if (query.next()) {
        const QString stored = query.value(0).toString();
        if (stored != schemaVersion) {
            return makeError(QStringLiteral("the file holds data of schema version %1; this version of Quorvel reads %2.")
                                 .arg(stored, schemaVersion));
        }
        query.finish();
    } else {
        query.finish();
        // Without IF NOT EXISTS, a file that already has one of these tables but no version row
        // fails here, and its tables stay as they were. AUTOINCREMENT keeps the id of a deleted
        // row from being given out again.
        const QStringList statements = {
            QStringLiteral("CREATE TABLE log_entry ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           "timestamp INTEGER NOT NULL,"
                           "text TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE game_session ("
                           "id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           "date INTEGER NOT NULL,"
                           "type TEXT NOT NULL,"
                           "invested REAL NOT NULL,"
                           "cash_out REAL NOT NULL,"
                           "place INTEGER,"
                           "entrants INTEGER,"
                           "prize_places INTEGER,"
                           "model_name TEXT,"
                           "notes TEXT,"
                           "related_log INTEGER REFERENCES log_entry(id) ON DELETE SET NULL)"),
        };
        for (const QString &sql : statements) {
            if (auto created = runSql(m_db, sql, QStringLiteral("create the tables")); !created)
                return created;
        }
        if (auto recorded = runSql(m_db, QStringLiteral("INSERT INTO store_meta (key, value) VALUES (?, ?)"),
                                   QStringLiteral("record the schema version"),
                                   {QStringLiteral("schemaVersion"), schemaVersion});
            !recorded)
            return recorded;
    }
    // The log is read and trimmed in (timestamp, id) order at every flush; with
    // this index neither needs to sort the whole table. Files of an earlier build
    // get it too: an index changes no record.
    if (auto indexed = runSql(m_db,
                              QStringLiteral("CREATE INDEX IF NOT EXISTS log_entry_order ON log_entry (timestamp, id)"),
                              QStringLiteral("index the session log"));
        !indexed)
        return indexed;
    return transaction.commit();
}

Expected<QString> ObjectStore::storedSchemaVersion() const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT value FROM store_meta WHERE key = ?"));
    query.addBindValue(QStringLiteral("schemaVersion"));
    if (auto read = run(query, QStringLiteral("read the schema version")); !read)
        return makeError(read.error());
    if (!query.next())
        return makeError(QStringLiteral("The store has no schema version."));
    return query.value(0).toString();
}

Expected<QList<LogEntry>> ObjectStore::logEntries() const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT id, timestamp, text FROM log_entry ORDER BY timestamp ASC, id ASC"));
    if (auto read = run(query, QStringLiteral("read the session log")); !read)
        return makeError(read.error());
    QList<LogEntry> entries;
    while (query.next())
        entries.append(LogEntry{query.value(0).toLongLong(), timeFrom(query.value(1)), query.value(2).toString()});
    return entries;
}

// Returns the new ids in the order of `entries` and leaves the entries alone, because the caller's
// transaction may still fail to commit. The callers copy the ids over by index once it has
// succeeded.
Expected<QList<qint64>> ObjectStore::insertLogRows(const QList<LogEntry> &entries)
{
    // All times are checked before the first insert, so one invalid line stops the batch before
    // any row is written.
    for (const LogEntry &entry : entries) {
        if (!entry.timestamp.isValid())
            return makeError(QStringLiteral("A log line needs a valid time."));
    }
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO log_entry (timestamp, text) VALUES (?, ?)"));
    QList<qint64> ids;
    ids.reserve(entries.size());
    for (const LogEntry &entry : entries) {
        query.bindValue(0, timeValue(entry.timestamp));
        query.bindValue(1, textValue(entry.text));
        if (auto inserted = run(query, QStringLiteral("write the session log")); !inserted)
            return makeError(inserted.error());
        ids.append(query.lastInsertId().toLongLong());
    }
    return ids;
}

// The subquery picks the rows to spare by sorting newest first, the reverse of the reading order.
// With ids 1 to 5 at one timestamp and keep = 2, it picks 5 and 4, and rows 1, 2 and 3 go. Games
// linked to a deleted line lose the link through ON DELETE SET NULL.
Expected<int> ObjectStore::deleteLogRowsBeyond(int keep)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM log_entry WHERE id NOT IN ("
                                 "SELECT id FROM log_entry ORDER BY timestamp DESC, id DESC LIMIT ?)"));
    // SQLite takes a negative LIMIT as no limit, which would spare every row; the floor makes a
    // negative keep act as 0, deleting all.
    query.addBindValue(std::max(keep, 0));
    if (auto trimmed = run(query, QStringLiteral("trim the session log")); !trimmed)
        return makeError(trimmed.error());
    return query.numRowsAffected();
}

// An empty list succeeds without a transaction or a signal. On failure the entries keep the ids
// they came with.
Expected<void> ObjectStore::insertLogEntries(QList<LogEntry> &entries)
{
    if (entries.isEmpty())
        return {};
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return makeError(QStringLiteral("Could not write the session log: %1").arg(sqlReason(m_db.lastError())));
    const Expected<QList<qint64>> ids = insertLogRows(entries);
    if (!ids)
        return makeError(ids.error());
    if (auto committed = transaction.commit(); !committed)
        return committed;
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].id = (*ids)[i];
    emit logEntriesChanged();
    return {};
}

// A single statement is atomic by itself, so this needs no Transaction. The signal is skipped when
// the log already had `keep` lines or fewer.
Expected<void> ObjectStore::trimLogEntries(int keep)
{
    const Expected<int> deleted = deleteLogRowsBeyond(keep);
    if (!deleted)
        return makeError(deleted.error());
    if (*deleted > 0)
        emit logEntriesChanged();
    return {};
}

// An empty list is not a shortcut here: the trim still runs. New lines take part in the trim too,
// so with keep = 1 and three new lines, all three receive ids although at most one of them remains
// stored.
Expected<void> ObjectStore::appendLogEntries(QList<LogEntry> &entries, int keep)
{
    // One commit for the whole flush: each commit is a wait for the disk.
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return makeError(QStringLiteral("Could not write the session log: %1").arg(sqlReason(m_db.lastError())));
    const Expected<QList<qint64>> ids = insertLogRows(entries);
    if (!ids)
        return makeError(ids.error());
    const Expected<int> deleted = deleteLogRowsBeyond(keep);
    if (!deleted)
        return makeError(deleted.error());
    if (auto committed = transaction.commit(); !committed)
        return committed;
    for (qsizetype i = 0; i < entries.size(); ++i)
        entries[i].id = (*ids)[i];
    if (!entries.isEmpty() || *deleted > 0)
        emit logEntriesChanged();
    return {};
}

Expected<void> ObjectStore::deleteAllLogEntries()
{
    if (auto cleared = runSql(m_db, QStringLiteral("DELETE FROM log_entry"), QStringLiteral("clear the session log"));
        !cleared)
        return cleared;
    emit logEntriesChanged();
    return {};
}

Expected<QList<GameSession>> ObjectStore::gameSessions(QStringList *undecodable) const
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT %1 FROM game_session ORDER BY date ASC, id ASC").arg(gameColumns));
    if (auto read = run(query, QStringLiteral("read the games")); !read)
        return makeError(read.error());
    QList<GameSession> sessions;
    while (query.next()) {
        auto session = gameFromRow(query);
        if (!session && undecodable) {
            undecodable->append(session.error());
            continue;
        }
        if (!session)
            return makeError(session.error());
        sessions.append(std::move(session.value()));
    }
    return sessions;
}

// Asking for an id that is not stored is an error here, whereas deleteGameSession accepts it
// silently. A row of unknown type fails as well.
Expected<GameSession> ObjectStore::gameSession(qint64 id) const
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT %1 FROM game_session WHERE id = ?").arg(gameColumns));
    query.addBindValue(id);
    if (auto read = run(query, QStringLiteral("read the game")); !read)
        return makeError(read.error());
    if (!query.next())
        return makeError(QStringLiteral("The game no longer exists."));
    return gameFromRow(query);
}

namespace {

// Binds ten values in the column order that both the INSERT and the UPDATE use, without the id.
// addBindValue works by position, so a reordered or added field has to change here and in both
// statements together.
void bindGameFields(QSqlQuery &query, const GameSession &session)
{
    query.addBindValue(timeValue(session.date));
    query.addBindValue(GameSession::rawText(session.type));
    query.addBindValue(session.invested);
    query.addBindValue(session.cashOut);
    query.addBindValue(optionalInteger(session.place));
    query.addBindValue(optionalInteger(session.entrants));
    query.addBindValue(optionalInteger(session.prizePlaces));
    query.addBindValue(optionalText(session.modelName));
    query.addBindValue(optionalText(session.notes));
    // Feeds the placeholder inside relatedLogValue's subquery. An absent link compares id with
    // NULL, which matches no row, so the column becomes NULL as well.
    query.addBindValue(optionalInteger(session.relatedLog));
}

// The related log line's id when that line still exists, else NULL: a link to a
// line trimmed from the log while the game was being edited must not make the
// save fail on the foreign key.
const QString relatedLogValue = QStringLiteral("(SELECT id FROM log_entry WHERE id = ?)");

} // namespace

// Ignores any id the session already carries: the row is always new, and session.id is overwritten
// with the new key after the insert has succeeded.
Expected<void> ObjectStore::insertGameSession(GameSession &session)
{
    if (!session.date.isValid())
        return makeError(QStringLiteral("A game needs a valid date."));
    if (auto money = checkMoney(session); !money)
        return money;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("INSERT INTO game_session (date, type, invested, cash_out, place, entrants, "
                                 "prize_places, model_name, notes, related_log) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, %1)")
                      .arg(relatedLogValue));
    bindGameFields(query, session);
    if (auto inserted = run(query, QStringLiteral("save the game")); !inserted)
        return inserted;
    session.id = query.lastInsertId().toLongLong();
    emit gameSessionsChanged();
    return {};
}

// Unlike the insert it needs an id above 0, since the WHERE clause picks the row by it. All fields
// are rewritten, so a session read earlier also overwrites fields changed in the meantime.
Expected<void> ObjectStore::saveGameSession(const GameSession &session)
{
    if (!session.isStored())
        return makeError(QStringLiteral("The game has not been added yet."));
    if (!session.date.isValid())
        return makeError(QStringLiteral("A game needs a valid date."));
    if (auto money = checkMoney(session); !money)
        return money;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE game_session SET date = ?, type = ?, invested = ?, cash_out = ?, "
                                 "place = ?, entrants = ?, prize_places = ?, model_name = ?, notes = ?, "
                                 "related_log = %1 WHERE id = ?")
                      .arg(relatedLogValue));
    bindGameFields(query, session);
    query.addBindValue(session.id);
    if (auto saved = run(query, QStringLiteral("save the game")); !saved)
        return saved;
    // SQLite counts matched rows even if no value differs, so 0 means the row is gone, not that
    // the save changed nothing.
    if (query.numRowsAffected() == 0)
        return makeError(QStringLiteral("The game no longer exists."));
    emit gameSessionsChanged();
    return {};
}

Expected<void> ObjectStore::deleteGameSession(qint64 id)
{
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM game_session WHERE id = ?"));
    query.addBindValue(id);
    if (auto deleted = run(query, QStringLiteral("delete the game")); !deleted)
        return deleted;
    if (query.numRowsAffected() > 0)
        emit gameSessionsChanged();
    return {};
}

// A failed delete returns early and the Transaction destructor restores the games already removed.
// Unknown and repeated ids do no harm: for 3, 3, 99 with only game 3 stored, the counts are 1, 0
// and 0, so `deleted` is 1 and one signal follows.
Expected<void> ObjectStore::deleteGameSessions(const QList<qint64> &ids)
{
    if (ids.isEmpty())
        return {};
    Transaction transaction(m_db);
    if (!transaction.isOpen())
        return makeError(QStringLiteral("Could not delete the games: %1").arg(sqlReason(m_db.lastError())));
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("DELETE FROM game_session WHERE id = ?"));
    int deleted = 0;
    for (qint64 id : ids) {
        query.bindValue(0, id);
        if (auto done = run(query, QStringLiteral("delete the games")); !done)
            return done;
        // Qt reports -1 when the count is unknown; the floor keeps that from lowering the total.
        deleted += std::max(query.numRowsAffected(), 0);
    }
    if (auto committed = transaction.commit(); !committed)
        return committed;
    if (deleted > 0)
        emit gameSessionsChanged();
    return {};
}

} // namespace quorvel
