/*
 * Runs the tracker model against a real SQLite store and checks the list, the selection, the
 * filters and the error text after each operation. Every test gets a fresh database in its own
 * temporary directory, and the model works through a plain pointer to that store, so it must be
 * gone before the store is closed; as a local of the test body, it is. Failing writes are produced
 * in the database itself: a second connection adds triggers that refuse one kind of statement.
 */
#include "TrackerTestSupport.h"

#include "store/ObjectStore.h"
#include "tracker/GameTrackerModel.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace quorvel;
using namespace quorvel::test;

namespace {

// Runs statements on the store's file through a connection of its own, as
// another program (or a failing disk) would.
void rawSql(const QString &path, const QStringList &statements)
{
    {
        // The inner block ends the life of `db` and its queries before `removeDatabase` is called,
        // because Qt requires that a connection being removed is no longer in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString &sql : statements) {
            QSqlQuery query(db);
            QVERIFY2(query.exec(sql), qPrintable(sql));
        }
        db.close();
    }
    // Frees the name "raw", which the next call registers again; one test calls this function
    // twice.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
}

// `event` is INSERT, UPDATE or DELETE and appears in both the trigger's name and its condition, so
// other kinds of write still work. ABORT undoes the refused statement and reports "disk is full"
// as the error, the text the test later looks for.
QString refuse(const char *event)
{
    return QStringLiteral("CREATE TRIGGER refuse_%1 BEFORE %1 ON game_session BEGIN SELECT RAISE(ABORT, 'disk is full'); END")
        .arg(QLatin1String(event));
}

// The tests give their games different amounts, so this list shows at once which games are present
// and in what order.
QList<double> investments(const QList<GameSession> &sessions)
{
    QList<double> values;
    for (const GameSession &s : sessions)
        values << s.invested;
    return values;
}

} // namespace

class TestTrackerModel : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every table row. Replacing `m_dir` deletes the previous
    // directory, whose store `cleanup` has already closed.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        auto store = ObjectStore::open(path());
        QVERIFY2(store, qPrintable(store.error()));
        m_store = std::move(*store);
    }

    void cleanup() { m_store.reset(); }

    void addingSelectsTheNewRecordInDateOrder()
    {
        GameTrackerModel model(m_store.get());
        const QDateTime now = localTime(QStringLiteral("2024-06-01 12:00"));
        model.setClock([now] { return now; }, berlin());
        QVERIFY(model.allSessions().isEmpty());
        QVERIFY(!model.selectedSession());
        // With no sessions the sums are 0, but the two rates are absent rather than 0, as there is
        // nothing to divide by.
        const TrackerTotals empty = model.totals();
        QVERIFY(empty.totalProfit == 0 && empty.totalInvested == 0 && !empty.roi && !empty.itmRate);

        GameSession draft = model.newDraft();
        QCOMPARE(draft.date, now);
        QCOMPARE(draft.type, GameSession::GameType::cash);
        QVERIFY(draft.invested == 0 && draft.cashOut == 0 && !draft.place && !draft.entrants && !draft.prizePlaces
                && !draft.modelName && !draft.notes && !draft.relatedLog);
        draft.invested = 30;
        model.insertSession(draft);
        const auto first = model.selectedSession();
        QVERIFY(first);
        QCOMPARE(first->invested, 30.0);

        // Played earlier, added later: listed first, and selected.
        GameSession older = model.newDraft();
        older.date = now.addDays(-3);
        older.invested = 5;
        model.insertSession(older);
        // The list runs from oldest to newest: the game three days earlier stands before the first
        // one although it was added second. The selection goes to the game just added, not to an
        // end of the list.
        QCOMPARE(investments(model.allSessions()), (QList<double>{5, 30}));
        QCOMPARE(model.selectedSession()->invested, 5.0);
        QVERIFY(model.storeError().isEmpty());
    }

    void editingWritesAllTenValuesAndKeepsTheSelection()
    {
        const GameSession stored = storeLinkedGame();
        GameTrackerModel model(m_store.get());
        model.setSelectionID(stored.id);

        auto copy = model.editCopy();
        QVERIFY(copy);
        // The copy carries no id of its own, so the record to overwrite has to be named separately
        // when the edit is applied.
        QVERIFY(!copy->isStored());
        QCOMPARE(copy->relatedLog, stored.relatedLog);
        copy->date = copy->date.addDays(-1);
        copy->type = GameSession::GameType::tournament;
        copy->invested = 55;
        copy->cashOut = 0;
        // Place 12 of 10 entrants, a name of two blanks and a line break in the notes must all
        // come back unchanged: saving neither refuses nor trims them.
        copy->place = 12;
        copy->entrants = 10;
        copy->prizePlaces = 3;
        copy->modelName = QStringLiteral("  ");
        copy->notes = QStringLiteral("line 1\nline 2");
        // Closing without saving leaves the record alone.
        QCOMPARE(m_store->gameSession(stored.id)->invested, 10.0);

        model.applyEdit(*copy, stored.id);
        GameSession expected = *copy;
        // The copy has no id, so it is filled in before comparing. Both the store and the model's
        // list must then match every value.
        expected.id = stored.id;
        QVERIFY(*m_store->gameSession(stored.id) == expected);
        QVERIFY(model.allSessions().first() == expected);
        QCOMPARE(model.selectionID(), std::optional<qint64>(stored.id));
    }

    void aLogLineDeletedDuringAnEditLeavesNoLink()
    {
        const GameSession stored = storeLinkedGame();
        GameTrackerModel model(m_store.get());
        model.setSelectionID(stored.id);
        // The copy keeps the id of a log line that is gone by the time of saving. The save must
        // still succeed, with the link left empty and no error shown.
        auto copy = model.editCopy();
        QVERIFY(m_store->deleteAllLogEntries()); // the log is trimmed while the sheet is open
        copy->notes = QStringLiteral("edited");
        model.applyEdit(*copy, stored.id);
        QVERIFY2(model.storeError().isEmpty(), qPrintable(model.storeError()));
        QCOMPARE(m_store->gameSession(stored.id)->notes, std::optional<QString>(QStringLiteral("edited")));
        QVERIFY(!m_store->gameSession(stored.id)->relatedLog);
    }

    void threeWaysToDelete()
    {
        for (double invested : {1.0, 2.0, 3.0, 4.0, 5.0}) {
            // The dates are one second apart, so date order equals the order of the amounts 1 to
            // 5.
            GameSession game = cashGame(invested, 0, localTime(QStringLiteral("2024-06-01 12:00")).addSecs(int(invested)));
            QVERIFY(m_store->insertGameSession(game));
        }
        GameTrackerModel model(m_store.get());
        // This list is kept while games are deleted, so `rows[4]` still means the game with 5
        // invested even after it has moved up in the model's list.
        QList<GameSession> rows = model.allSessions();
        QSignalSpy storeChanges(m_store.get(), &ObjectStore::gameSessionsChanged);

        // Nothing selected: the Delete command does nothing.
        model.deleteSelected();
        QCOMPARE(model.allSessions().size(), 5);

        // The context menu on another row keeps the selection.
        model.setSelectionID(rows[4].id);
        model.deleteSession(rows[0]);
        QCOMPARE(investments(model.allSessions()), (QList<double>{2, 3, 4, 5}));
        QCOMPARE(model.selectionID(), std::optional<qint64>(rows[4].id));

        // The list's deletion: the rows it showed at those offsets, in one write.
        rows = model.allSessions();
        // The deletion above has already sent a signal; clearing the spy leaves just those of the
        // next call to count.
        storeChanges.clear();
        // The offsets refer to the list passed in, {2, 3, 4, 5}: 0 is the game with 2 and 2 is the
        // one with 4. If the first removal shifted the second offset, the wrong game would go. One
        // signal shows that both went together.
        model.deleteAtOffsets({2, 0}, rows);
        QCOMPARE(investments(model.allSessions()), (QList<double>{3, 5}));
        QCOMPARE(storeChanges.size(), 1);
        QCOMPARE(model.selectionID(), std::optional<qint64>(rows[3].id));

        // A selection hidden by the filters is still what Delete removes.
        model.setModelFilter(QStringLiteral("nothing matches this"));
        QVERIFY(model.filteredSessions().isEmpty());
        // Removes the game with 5 invested, which was still selected although the filter shows no
        // rows, and leaves 3.
        model.deleteSelected();
        QVERIFY(!model.selectionID());
        QCOMPARE(investments(model.allSessions()), (QList<double>{3}));

        // Deleting the selected row from the list clears the selection.
        model.resetFilters();
        model.setSelectionID(model.allSessions().first().id);
        model.deleteAtOffsets({0}, model.filteredSessions());
        QVERIFY(!model.selectionID());
        QVERIFY(model.allSessions().isEmpty());
    }

    void resetKeepsTheSelection()
    {
        GameSession game = cashGame(1, 2);
        // Inserting writes the new id into `game`, which is why it can be used for the selection
        // below.
        QVERIFY(m_store->insertGameSession(game));
        GameTrackerModel model(m_store.get());
        model.setSelectionID(game.id);
        model.setPeriod(GameTrackerFilters::Period::last30);
        model.setTypeFilter(GameSession::GameType::tournament);
        model.setModelFilter(QStringLiteral("x"));
        // Created after the three filters are set, so it counts the reset alone: three changed
        // filters must give one signal.
        QSignalSpy filters(&model, &GameTrackerModel::filtersChanged);
        model.resetFilters();
        QCOMPARE(filters.size(), 1);
        QVERIFY(model.filters() == GameTrackerFilters());
        QCOMPARE(model.selectionID(), std::optional<qint64>(game.id));
    }

    void failedWritesAreShownAndTheListIsReadAgain_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("add") << "INSERT" << "The new session was not saved";
        QTest::newRow("edit") << "UPDATE" << "The changes were not saved";
        QTest::newRow("delete") << "DELETE" << "The session was not deleted";
        // The word after the blank tells this case from the single deletion. Only the first word
        // goes into the trigger, so both rows refuse DELETE.
        QTest::newRow("delete rows") << "DELETE rows" << "The sessions were not deleted";
    }

    void failedWritesAreShownAndTheListIsReadAgain()
    {
        QFETCH(QString, command);
        QFETCH(QString, message);
        GameSession game = cashGame(10, 0, localTime(QStringLiteral("2024-06-01 12:00")));
        QVERIFY(m_store->insertGameSession(game));
        GameTrackerModel model(m_store.get());
        model.setSelectionID(game.id);
        // Another program adds a game and the disk starts refusing writes.
        rawSql(path(), {QStringLiteral("INSERT INTO game_session (date, type, invested, cash_out) "
                                       "VALUES (1717236000000, 'Cash', 99, 0)"),
                        refuse(command.section(QLatin1Char(' '), 0, 0).toLatin1().constData())});
        // The other program's game went in before the trigger was created; in the "add" case the
        // trigger would have refused it too. The model hasn't noticed it yet and still lists one
        // game.
        QCOMPARE(model.allSessions().size(), 1);

        QSignalSpy shown(&model, &GameTrackerModel::storeErrorChanged);
        if (command == QLatin1String("INSERT")) {
            model.insertSession(cashGame(7, 0));
        } else if (command == QLatin1String("UPDATE")) {
            auto copy = model.editCopy();
            // This amount must not turn up in the list afterwards, because the model reads the
            // stored values again when the write fails.
            copy->invested = 1234;
            model.applyEdit(*copy, game.id);
        } else if (command == QLatin1String("DELETE")) {
            model.deleteSelected();
        } else {
            model.deleteAtOffsets({0}, model.allSessions());
        }
        QCOMPARE(shown.size(), 1);
        // The message begins with what was being attempted and also contains the database's own
        // reason.
        QVERIFY2(model.storeError().startsWith(message), qPrintable(model.storeError()));
        QVERIFY2(model.storeError().contains(QStringLiteral("disk is full")), qPrintable(model.storeError()));
        // The list is what the store holds: the other program's game, our game unchanged.
        QCOMPARE(investments(model.allSessions()), (QList<double>{10, 99}));

        // The next write that works clears the message.
        rawSql(path(), {QStringLiteral("DROP TRIGGER refuse_%1").arg(command.section(QLatin1Char(' '), 0, 0))});
        // In every case the refused write left two games, 10 and 99, so this one makes three.
        model.insertSession(cashGame(3, 0, localTime(QStringLiteral("2024-07-01 12:00"))));
        QVERIFY(model.storeError().isEmpty());
        QCOMPARE(model.allSessions().size(), 3);
    }

    void periodsMoveWithTheClock()
    {
        GameSession game = cashGame(1, 2, localTime(QStringLiteral("2024-06-01 12:00")));
        QVERIFY(m_store->insertGameSession(game));
        GameTrackerModel model(m_store.get());
        QDateTime now = localTime(QStringLiteral("2024-06-15 12:00"));
        // The clock holds a reference to `now`, so assigning to the variable moves the model's
        // time.
        model.setClock([&now] { return now; }, berlin());
        model.setPeriod(GameTrackerFilters::Period::last30);
        QCOMPARE(model.filteredSessions().size(), 1);
        now = localTime(QStringLiteral("2024-07-02 12:00"));
        // June 1 is 14 days before June 15 but 31 days before July 2. No model call is made in
        // between, so the filter must ask the clock anew each time it is read.
        QCOMPARE(model.filteredSessions().size(), 0);
    }

private:
    // A cash game linked to a session-log line.
    GameSession storeLinkedGame()
    {
        // The 0 is only a placeholder: storing the line writes its real id into the list. That has
        // to happen first, as the game's link needs the id.
        QList<LogEntry> lines{{0, localTime(QStringLiteral("2024-06-01 12:00")), QStringLiteral("linked")}};
        // `QVERIFY` returns without a value and can't be used in a function that returns a
        // session, so a failure here ends the program.
        if (!m_store->insertLogEntries(lines))
            qFatal("log line not stored");
        GameSession game = cashGame(10, 20);
        game.relatedLog = lines[0].id;
        if (!m_store->insertGameSession(game))
            qFatal("game not stored");
        return game;
    }

    QString path() const { return m_dir->filePath(QStringLiteral("quorvel.sqlite")); }

    // Declared before the store and therefore destroyed after it, so the directory outlives the
    // open database file.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ObjectStore> m_store;
};

QTEST_GUILESS_MAIN(TestTrackerModel)
#include "test_tracker_model.moc"
