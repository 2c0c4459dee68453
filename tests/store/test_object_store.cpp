/*
 * Exercises the object store end to end against real SQLite files in a temporary folder, then
 * start-up and the game record's own calculations. Most store tests open a store, insert records
 * that get their ids written back into the caller's objects, and read them again through the same
 * store or a reopened one. Where the store's own view is not enough, a second SQLite connection
 * reads the file, alters it or plants a trigger that makes a delete fail. Signal spies count
 * change announcements, so a test also shows that refused or empty work stays silent.
 */
#include "app/AnalyticsClient.h"
#include "store/ObjectStore.h"
#include "app/QuorvelApp.h"
#include "store/GameSession.h"

#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;

namespace {

// Gives an empty text on success because the message argument of QVERIFY2 can be evaluated even
// when the check passes, and a successful result has no error to ask for.
template <class T>
QString errorOf(const Expected<T> &result)
{
    return result ? QString() : result.error();
}

QDateTime at(qint64 msecs) { return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC); }

// Runs one statement on the file through a connection of its own, as another
// program would see the data.
QVariant rawQuery(const QString &path, const QString &sql)
{
    // Stays invalid when the file cannot be opened, the statement fails or it yields no row, as
    // with CREATE TRIGGER. Callers that need a value compare it and so notice.
    QVariant result;
    {
        // The connection has a name of its own, so it does not replace Qt's default connection or
        // clash with the other names used in these tests.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                result = query.value(0);
        }
        db.close();
    }
    // Must come after the inner block: Qt complains about a connection that is still in use while
    // a QSqlDatabase or QSqlQuery for it is alive, and the block's end destroys both.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return result;
}

// Fills every optional field except relatedLog, which needs the id of a stored log line. The
// result is not stored yet, so each caller inserts it to obtain an id.
GameSession fullTournament()
{
    GameSession session;
    // The odd 123 milliseconds make a store that keeps whole seconds fail the equality checks.
    session.date = at(1'700'000'000'123);
    session.type = GameSession::GameType::tournament;
    // Both amounts have exact binary forms, so comparing them with == after a round trip is sound.
    session.invested = 55.5;
    session.cashOut = 312.25;
    session.place = 3;
    session.entrants = 180;
    session.prizePlaces = 27;
    session.modelName = QStringLiteral("strategy-v2");
    // Mixes a non-ASCII character with both kinds of quotes, so encoding and quoting are tested
    // wherever this record is stored.
    session.notes = QStringLiteral("Final table ♠, \"quoted\" and 'single'");
    return session;
}

} // namespace

class TestObjectStore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row. Assigning a new directory
    // destroys the previous one and its contents, which is why the tests can all use the name
    // store.sqlite and still start without a file.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void schemaVersionIsRecordedInTheFile()
    {
        // The version is checked twice, through the store and then straight from the table, so a
        // value that the store merely reports without writing it would be caught.
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        {
            auto store = ObjectStore::open(path);
            QVERIFY2(store, qPrintable(errorOf(store)));
            const auto version = (*store)->storedSchemaVersion();
            QVERIFY(version);
            QCOMPARE(*version, QStringLiteral("1.0.0"));
        }
        QCOMPARE(rawQuery(path, QStringLiteral("SELECT value FROM store_meta WHERE key = 'schemaVersion'")).toString(),
                 QStringLiteral("1.0.0"));
    }

    void recordsSurviveReopening()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        // The leading 0 is the id of a line that is not stored yet; insertion replaces it in this
        // list.
        QList<LogEntry> lines = {{0, at(1000), QStringLiteral("Capture started")},
                                 {0, at(2000), QStringLiteral("Capture stopped")}};
        GameSession tournament = fullTournament();
        // Sets no optional field, the opposite of the tournament, so absent values make the round
        // trip too.
        GameSession cash;
        cash.date = at(1'600'000'000'000);
        cash.invested = -20;
        cash.cashOut = 0;
        {
            // The block ends the first store's life, so what is read below must come from the file
            // and not from memory.
            auto store = ObjectStore::open(path);
            QVERIFY2(store, qPrintable(errorOf(store)));
            QVERIFY((*store)->insertLogEntries(lines));
            QVERIFY(lines[0].isStored() && lines[1].isStored());
            // The lines have to be inserted before the game, since the link needs an id that only
            // insertion provides.
            tournament.relatedLog = lines[1].id;
            QVERIFY((*store)->insertGameSession(tournament));
            // Inserted second although it has the earlier date (1.6 against 1.7 trillion
            // milliseconds), so insertion order and date order differ when the games are read
            // back.
            QVERIFY((*store)->insertGameSession(cash));
            QVERIFY(tournament.isStored() && cash.isStored() && tournament.id != cash.id);
        }
        auto reopened = ObjectStore::open(path);
        QVERIFY2(reopened, qPrintable(errorOf(reopened)));
        const auto log = (*reopened)->logEntries();
        QVERIFY(log);
        QCOMPARE(log->size(), 2);
        QCOMPARE(log->at(0).id, lines[0].id);
        QCOMPARE(log->at(0).timestamp, lines[0].timestamp);
        QCOMPARE(log->at(1).text, QStringLiteral("Capture stopped"));
        const auto games = (*reopened)->gameSessions();
        QVERIFY2(games, qPrintable(errorOf(games)));
        QCOMPARE(games->size(), 2);
        // Date ascending: the cash game was played first.
        QVERIFY(games->at(0) == cash);
        QVERIFY(games->at(1) == tournament);
        // Absent fields must come back absent, not as 0 or an empty text.
        QVERIFY(!games->at(0).place && !games->at(0).modelName && !games->at(0).relatedLog);
    }

    void linesOfOneBatchKeepTheirOrder()
    {
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("store.sqlite")));
        QVERIFY(store);
        const QDateTime sameMoment = at(5000);
        // Ids grow with insertion, so a batch written with one timestamp reads
        // back as written even when the texts would sort the other way.
        QList<LogEntry> batch = {{0, sameMoment, QStringLiteral("zeta")},
                                 {0, sameMoment, QStringLiteral("alpha")},
                                 {0, sameMoment, QStringLiteral("mid")}};
        QVERIFY((*store)->insertLogEntries(batch));
        // Gets a higher id than the batch but an earlier time, so it must be listed first: time
        // decides, and the id only breaks ties.
        QList<LogEntry> earlier = {{0, at(4000), QStringLiteral("earlier, written later")}};
        QVERIFY((*store)->insertLogEntries(earlier));
        const auto log = (*store)->logEntries();
        QVERIFY(log);
        QStringList texts;
        for (const LogEntry &entry : *log)
            texts << entry.text;
        QCOMPARE(texts, (QStringList{QStringLiteral("earlier, written later"), QStringLiteral("zeta"),
                                     QStringLiteral("alpha"), QStringLiteral("mid")}));
        // Holds the in-memory comparison to the same order as the store's query, so code that
        // sorts with it agrees with what the store returns.
        QVERIFY(std::is_sorted(log->begin(), log->end(), logEntryBefore));
    }

    void trimKeepsTheNewestLines()
    {
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("store.sqlite")));
        QVERIFY(store);
        QList<LogEntry> lines;
        for (int i = 0; i < 6; ++i)
            lines.append({0, at(i < 3 ? 100 : 200), QStringLiteral("line %1").arg(i)});
        QVERIFY((*store)->insertLogEntries(lines));
        // Attached after the insert, so the count starts with the trim.
        QSignalSpy changed(store->get(), &ObjectStore::logEntriesChanged);
        QVERIFY((*store)->trimLogEntries(4));
        QCOMPARE(changed.size(), 1);
        auto log = (*store)->logEntries();
        QCOMPARE(log->size(), 4);
        QCOMPARE(log->first().text, QStringLiteral("line 2"));
        QCOMPARE(log->last().text, QStringLiteral("line 5"));
        QVERIFY((*store)->trimLogEntries(10));
        QCOMPARE(changed.size(), 1); // nothing removed, nothing announced
        QVERIFY((*store)->deleteAllLogEntries());
        QVERIFY((*store)->logEntries()->isEmpty());
    }

    // Appending and trimming form one unit: one announcement when both succeed, and no trace of
    // the batch when either part fails.
    void logFlushIsOneTransaction()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        auto store = ObjectStore::open(path);
        QVERIFY(store);
        // A write-ahead log: a commit appends to it instead of rewriting pages.
        QCOMPARE(rawQuery(path, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        QList<LogEntry> old;
        for (int i = 0; i < 3; ++i)
            old.append({0, at(100 + i), QStringLiteral("old %1").arg(i)});
        QVERIFY((*store)->insertLogEntries(old));

        QSignalSpy changed(store->get(), &ObjectStore::logEntriesChanged);
        QList<LogEntry> batch{{0, at(200), QStringLiteral("new 0")}, {0, at(201), QStringLiteral("new 1")}};
        // Three old lines plus two new make five; with a limit of four, the oldest, "old 0", is
        // removed.
        QVERIFY((*store)->appendLogEntries(batch, 4));
        QCOMPARE(changed.size(), 1);
        QVERIFY(batch[0].isStored() && batch[1].isStored());
        auto log = (*store)->logEntries();
        QCOMPARE(log->size(), 4);
        QCOMPARE(log->first().text, QStringLiteral("old 1"));
        QCOMPARE(log->last().text, QStringLiteral("new 1"));

        // When the trim fails, the batch's lines go too: the store is as before.
        rawQuery(path, QStringLiteral("CREATE TRIGGER no_trim BEFORE DELETE ON log_entry "
                                      "BEGIN SELECT RAISE(ABORT, 'trim refused'); END"));
        // Four stored lines plus this one make five, so a limit of 1 requires deletes, which the
        // trigger aborts. The insert had already gone through by then and must be undone with
        // them.
        QList<LogEntry> refused{{0, at(300), QStringLiteral("refused")}};
        QVERIFY(!(*store)->appendLogEntries(refused, 1));
        // Still the one announcement from the successful append: a rolled-back batch must not tell
        // listeners that anything changed.
        QCOMPARE(changed.size(), 1);
        QCOMPARE((*store)->logEntries()->size(), 4);
        QCOMPARE((*store)->logEntries()->last().text, QStringLiteral("new 1"));
    }

    void gamesAreEditedAndDeleted()
    {
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("store.sqlite")));
        QVERIFY(store);
        QSignalSpy changed(store->get(), &ObjectStore::gameSessionsChanged);
        GameSession game = fullTournament();
        QVERIFY((*store)->insertGameSession(game));
        game.type = GameSession::GameType::cash;
        // Saving must clear a value stored earlier, not just write the fields that are present.
        game.place.reset();
        // A default QString is null as well as empty, so this checks that it is not turned into an
        // absent note on its way through the database.
        game.notes = QString(); // an empty note is still a note
        QVERIFY((*store)->saveGameSession(game));
        const auto stored = (*store)->gameSession(game.id);
        QVERIFY(stored);
        QVERIFY(*stored == game);
        QVERIFY(stored->notes.has_value() && stored->notes->isEmpty());

        QVERIFY((*store)->deleteGameSession(game.id));
        // One announcement each for the insert, the save and the delete.
        QCOMPARE(changed.size(), 3);
        QVERIFY(!(*store)->gameSession(game.id));
        // Saving is an update and must not bring a deleted record back; the caller gets an error
        // instead.
        const auto saveGone = (*store)->saveGameSession(game);
        QVERIFY(!saveGone);
        QVERIFY(saveGone.error().contains(QStringLiteral("no longer exists")));

        GameSession unsaved = fullTournament();
        // A record that was never inserted has no row to update, so saving it is refused rather
        // than treated as an insert.
        QVERIFY(!(*store)->saveGameSession(unsaved));
        // NaN is not a usable amount, and it would break equality since NaN never equals itself;
        // the insert has to refuse it.
        unsaved.invested = std::numeric_limits<double>::quiet_NaN();
        QVERIFY(!(*store)->insertGameSession(unsaved));
    }

    void gameIdsAreNeverReused()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        // Lives outside the block because the id must outlast the first store.
        qint64 last = 0;
        {
            auto store = ObjectStore::open(path);
            QVERIFY(store);
            GameSession first = fullTournament();
            GameSession second = fullTournament();
            QVERIFY((*store)->insertGameSession(first));
            QVERIFY((*store)->insertGameSession(second));
            last = second.id;
            // The newest record goes, so a plain "largest id + 1" would hand its id out again.
            QVERIFY((*store)->deleteGameSession(second.id));
        }
        // Reopening rules out a counter held only in memory: the highest id ever used has to be
        // known from the file.
        auto reopened = ObjectStore::open(path);
        QVERIFY(reopened);
        GameSession third = fullTournament();
        QVERIFY((*reopened)->insertGameSession(third));
        // If the first two ids were 1 and 2, only 1 remains after the delete. The third must then
        // be above 2, where reuse would give 2 again.
        QVERIFY2(third.id > last, qPrintable(QStringLiteral("%1 after %2").arg(third.id).arg(last)));
    }

    void gamesAreDeletedTogetherOrNotAtAll()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        auto store = ObjectStore::open(path);
        QVERIFY(store);
        QList<qint64> ids;
        for (int i = 0; i < 3; ++i) {
            GameSession game = fullTournament();
            game.invested = i;
            QVERIFY((*store)->insertGameSession(game));
            ids << game.id;
        }
        QSignalSpy changed(store->get(), &ObjectStore::gameSessionsChanged);
        // Two records go but listeners hear of it once, and the middle game is the one left.
        QVERIFY((*store)->deleteGameSessions({ids[0], ids[2]}));
        QCOMPARE(changed.size(), 1);
        QCOMPARE((*store)->gameSessions()->size(), 1);

        // The second delete of a batch fails: the first one is rolled back.
        GameSession extra = fullTournament();
        QVERIFY((*store)->insertGameSession(extra));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("trigger"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            // The trigger blocks the deletion of this one id only, so other deletes in the same
            // batch can succeed first.
            QVERIFY(query.exec(QStringLiteral("CREATE TRIGGER keep_extra BEFORE DELETE ON game_session "
                                              "WHEN old.id = %1 BEGIN SELECT RAISE(ABORT, 'kept'); END")
                                   .arg(extra.id)));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("trigger"));
        // Drops the announcements of the earlier delete and of inserting the extra game, so the
        // count below belongs to the refused batch alone.
        changed.clear();
        // The order matters: ids[1] can be deleted and extra.id cannot, so there is a completed
        // delete to roll back. Both games must still be there afterwards.
        const auto refused = (*store)->deleteGameSessions({ids[1], extra.id});
        QVERIFY(!refused);
        // The trigger's own text must reach the caller, which shows that the database's reason is
        // passed on and not replaced by a general message.
        QVERIFY2(refused.error().contains(QStringLiteral("kept")), qPrintable(refused.error()));
        QCOMPARE((*store)->gameSessions()->size(), 2);
        QCOMPARE(changed.size(), 0);
    }

    // Clearing the log must neither be blocked by a game that points to a line nor take the game
    // with it; only the link becomes absent.
    void deletingALogLineUnlinksTheGame()
    {
        auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("store.sqlite")));
        QVERIFY(store);
        QList<LogEntry> lines = {{0, at(1), QStringLiteral("linked")}};
        QVERIFY((*store)->insertLogEntries(lines));
        GameSession game = fullTournament();
        game.relatedLog = lines[0].id;
        QVERIFY((*store)->insertGameSession(game));
        QVERIFY((*store)->deleteAllLogEntries());
        const auto stored = (*store)->gameSession(game.id);
        QVERIFY(stored);
        QVERIFY(!stored->relatedLog.has_value());
    }

    void textIsStoredVerbatim()
    {
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        auto store = ObjectStore::open(path);
        QVERIFY(store);
        // Holds quotes, a statement separator, an SQL comment mark, an accented letter and a line
        // break. It comes back unchanged only if it is passed as data and never becomes part of
        // the statement.
        const QString hostile = QStringLiteral("x'); DROP TABLE log_entry; -- \"é\" \n second line");
        // The second line has a null text, which must be stored as an empty line rather than
        // refused or dropped.
        QList<LogEntry> lines = {{0, at(1), hostile}, {0, at(2), QString()}};
        QVERIFY((*store)->insertLogEntries(lines));
        QCOMPARE((*store)->logEntries()->size(), 2);
        QVERIFY((*store)->logEntries()->last().text.isEmpty());
        GameSession game = fullTournament();
        game.modelName = hostile;
        QVERIFY((*store)->insertGameSession(game));
        QCOMPARE((*store)->logEntries()->first().text, hostile);
        QCOMPARE((*store)->gameSession(game.id)->modelName, std::optional<QString>(hostile));
    }

    // A row with contents writes those bytes as the file; a row without them starts from a genuine
    // store and changes its recorded version to the tamper value.
    void unusableFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("tamper");
        QTest::addColumn<QString>("expected");
        QTest::newRow("not a database") << QByteArray("plain text, not SQLite\n") << QString() << QStringLiteral("Could not use");
        QTest::newRow("newer schema") << QByteArray() << QStringLiteral("2.0.0") << QStringLiteral("schema version 2.0.0");
    }

    void unusableFilesAreRefused()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QString, tamper);
        QFETCH(QString, expected);
        const QString path = m_dir->filePath(QStringLiteral("store.sqlite"));
        if (!contents.isEmpty()) {
            // The file object goes out of scope at the end of this branch, which flushes and
            // closes it before the store tries to read it.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        } else {
            // The store is a temporary that is gone once this statement ends, so it does not hold
            // the file while the version is changed.
            QVERIFY(ObjectStore::open(path));
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tamper"));
            db.setDatabaseName(path);
            QVERIFY(db.open());
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE store_meta SET value = ? WHERE key = 'schemaVersion'"));
            query.addBindValue(tamper);
            QVERIFY(query.exec());
            query.finish();
            db.close();
            // The variable is still in scope here, so it is reset to an empty handle to let go of
            // the connection before its name is removed.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("tamper"));
        }
        const auto store = ObjectStore::open(path);
        QVERIFY(!store);
        QVERIFY2(store.error().contains(expected), qPrintable(errorOf(store)));
    }

    void missingFolderIsAnError()
    {
        // Opening an explicit path does not create its parent folder; it reports the folder as
        // absent.
        const auto store = ObjectStore::open(m_dir->filePath(QStringLiteral("missing/store.sqlite")));
        QVERIFY(!store);
        QVERIFY(store.error().contains(QStringLiteral("does not exist")));
    }

    void defaultPathLivesInTheDataFolder()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        // On Linux, Qt's standard data location follows this variable, which points the default
        // path into the test's folder instead of the user's real data.
        qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
        const auto path = ObjectStore::defaultPath();
        QVERIFY(path);
        QCOMPARE(*path, m_dir->filePath(QStringLiteral("Quorvel/quorvel.sqlite")));

        // A data location that is a file cannot hold the store's folder.
        const QString file = m_dir->filePath(QStringLiteral("a-file"));
        // Opening for writing creates the empty file, and the temporary object closes it again at
        // once.
        QFile(file).open(QIODevice::WriteOnly);
        qputenv("XDG_DATA_HOME", file.toUtf8());
        const auto refused = ObjectStore::defaultPath();
        // Put back before the result is checked, because a failing QVERIFY returns from the
        // function immediately.
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY(!refused);
        QVERIFY2(refused.error().contains(QStringLiteral("a-file/Quorvel")), qPrintable(errorOf(refused)));
    }

    // The failing start has to come first. The analytics client is shared by the whole process, so
    // once a start has succeeded it would be set up already and could not show that the failed one
    // left it alone.
    void startUpMakesTheStoreBeforeAnalytics()
    {
        const QByteArray saved = qgetenv("XDG_DATA_HOME");
        const QString file = m_dir->filePath(QStringLiteral("a-file"));
        QFile(file).open(QIODevice::WriteOnly);
        qputenv("XDG_DATA_HOME", file.toUtf8());
        QuorvelApp failing;
        const auto refused = failing.start();
        QVERIFY(!refused);
        // A failed start leaves no half-made container behind.
        QVERIFY(!failing.sharedModelContainer());
        // Nothing after the store runs when the store cannot be made.
        QVERIFY(!AnalyticsClient::shared().isSetUp());

        qputenv("XDG_DATA_HOME", m_dir->path().toUtf8());
        QuorvelApp app;
        const auto started = app.start();
        qputenv("XDG_DATA_HOME", saved);
        QVERIFY2(started, qPrintable(started ? QString() : started.error()));
        QVERIFY(app.sharedModelContainer());
        QCOMPARE(app.sharedModelContainer()->path(), m_dir->filePath(QStringLiteral("Quorvel/quorvel.sqlite")));
        // Being set up and being enabled are separate: start-up reaches the client in both cases,
        // but that alone does not switch it on.
        QVERIFY(AnalyticsClient::shared().isSetUp());
        // The default build has no analytics key: the client stays off.
        QVERIFY(!AnalyticsClient::shared().isEnabled());
    }

    // ---- the game record's own rules ----

    void inTheMoney_data()
    {
        QTest::addColumn<bool>("tournament");
        QTest::addColumn<int>("place");        // -1: absent
        QTest::addColumn<int>("entrants");     // -1: absent
        QTest::addColumn<int>("prizePlaces");  // -1: absent
        QTest::addColumn<int>("expected");     // -1: absent, 0 false, 1 true
        QTest::newRow("last paid place") << true << 3 << 100 << 3 << 1;
        QTest::newRow("bubble") << true << 4 << 100 << 3 << 0;
        // Zero and -5 are both below the three paid places, so a bare "place <= prizePlaces" would
        // count them as paid. A place has to be at least 1.
        QTest::newRow("place zero") << true << 0 << 100 << 3 << 0;
        QTest::newRow("negative place") << true << -5 << 100 << 3 << 0;
        QTest::newRow("no paid places") << true << 1 << 100 << 0 << 0;
        // Place 5 of 3 entrants is impossible, yet 5 is within the 9 prize places and the answer
        // is true: the entrant count plays no part.
        QTest::newRow("entrants ignored") << true << 5 << 3 << 9 << 1;
        // Without the number of prize places the answer is unknown, which is absent and not false.
        QTest::newRow("no prize places") << true << 1 << 100 << -1 << -1;
        QTest::newRow("no place") << true << -1 << 100 << 3 << -1;
        // The place alone would qualify, since 1 is within 3, but the question does not apply to a
        // cash game.
        QTest::newRow("cash game with a place") << false << 1 << 100 << 3 << -1;
    }

    void inTheMoney()
    {
        QFETCH(bool, tournament);
        QFETCH(int, place);
        QFETCH(int, entrants);
        QFETCH(int, prizePlaces);
        QFETCH(int, expected);
        GameSession game;
        game.type = tournament ? GameSession::GameType::tournament : GameSession::GameType::cash;
        // "negative place" uses -5, which must stay a value, not "absent".
        if (place != -1)
            game.place = place;
        if (entrants != -1)
            game.entrants = entrants;
        if (prizePlaces != -1)
            game.prizePlaces = prizePlaces;
        const std::optional<bool> itm = game.isITM();
        // Checked before the value so that absent and false stay distinct. For "bubble", expected
        // is 0: a value must be present, and it must be false.
        QCOMPARE(itm.has_value(), expected != -1);
        if (itm)
            QCOMPARE(*itm, expected == 1);
    }

    void netAndGameTypes()
    {
        GameSession game;
        game.invested = 100;
        game.cashOut = 250.5;
        QCOMPARE(game.net(), 150.5);
        // A negative stake is subtracted like any other: 0 - (-20) gives 20.
        game.invested = -20;
        game.cashOut = 0;
        QCOMPARE(game.net(), 20.0);

        QCOMPARE(GameSession::gameType(QStringLiteral("Cash")), std::optional(GameSession::GameType::cash));
        QCOMPARE(GameSession::gameType(QStringLiteral("Tournament")), std::optional(GameSession::GameType::tournament));
        // Names match exactly: different case or a trailing space yields no type instead of a
        // guess.
        QVERIFY(!GameSession::gameType(QStringLiteral("cash")));
        QVERIFY(!GameSession::gameType(QStringLiteral("Tournament ")));
    }

private:
    // Owns the folder of the current test; init replaces it.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Runs with a core application and no GUI, so no display is needed. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestObjectStore)
#include "test_object_store.moc"
