// The session's batching loops on a hand-driven clock: the log buffer, the UI
// publish coalescer and the equality it publishes by; and the real timer
// scheduler they run on in the application.

#include "ManualScheduler.h"

#include "session/LogBufferService.h"
#include "session/RecognitionEquality.h"
#include "session/TimerScheduler.h"
#include "session/UIPublishCoalescer.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace std::chrono_literals;

namespace {

// Only message and pot vary between these results. With no second argument the pot stays absent,
// which is not the same as an empty string.
RecognitionResult result(const QString &message, std::optional<QString> pot = std::nullopt)
{
    RecognitionResult r;
    r.message = message;
    r.table.pot = std::move(pot);
    return r;
}

// The stack has no default, so each caller states whether it is absent (nullopt) or a text. The
// bet is left unset, which the "bet appears" row relies on.
PlayerInfo player(const QString &name, std::optional<QString> stack, std::vector<Card> cards = {})
{
    PlayerInfo p;
    p.name = name;
    p.stack = std::move(stack);
    p.cards = std::move(cards);
    return p;
}

// Keeps every batch apart, so a test can check both how often a flush ran and what each one
// carried. The callback holds a pointer to the recorder, which must therefore stay at its address
// while a loop may still call it.
struct FlushRecorder {
    std::vector<QStringList> batches;
    LogBufferService::Flush flush()
    {
        return [this](const QStringList &lines) { batches.push_back(lines); };
    }
};

} // namespace

// Lets QTest keep results in its data table, whose cells are QVariants. It has to stand at global
// scope and before the first addColumn or QFETCH that names the type.
Q_DECLARE_METATYPE(quorvel::RecognitionResult)

class TestSessionLoops : public QObject {
    Q_OBJECT

private slots:
    // ---- log buffer ----

    void logBuffer_firstPassComesOneIntervalAfterStart()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        LogBufferService buffer(scheduler);
        FlushRecorder recorder;
        buffer.append(QStringLiteral("waiting before start"));
        buffer.start(0.75, recorder.flush());
        buffer.append(QStringLiteral("after start"));

        // 0.75 s is 750 ms, so 749 ms and then 1 ms pin the pass to the exact millisecond. The
        // line appended before start() neither brings the pass forward nor gets a batch of its
        // own.
        scheduler->advance(749ms);
        QVERIFY(recorder.batches.empty());
        scheduler->advance(1ms);
        QCOMPARE(recorder.batches.size(), 1u);
        QCOMPARE(recorder.batches[0], (QStringList{"waiting before start", "after start"}));
        QVERIFY(buffer.pending().isEmpty());
    }

    void logBuffer_linesBetweenPassesArriveInOneBatchInOrder()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        LogBufferService buffer(scheduler);
        FlushRecorder recorder;
        buffer.start(0.75, recorder.flush());

        scheduler->advance(750ms); // empty pass: nothing is called
        QVERIFY(recorder.batches.empty());

        QStringList lines;
        for (int i = 0; i < 400; ++i) {
            lines.append(QStringLiteral("line %1").arg(i));
            buffer.append(lines.last());
            scheduler->advance(3ms); // a busy producer, far faster than the period
        }
        // Moves the clock from 1950 ms to 3450 ms, across the passes at 2250 ms and 3000 ms. The
        // first takes the remaining 150 lines; the second finds nothing and adds no batch, so the
        // count stays at two.
        scheduler->advance(1500ms);
        // 1.2 s of appends span the pass at 1.5 s; everything arrives, in order,
        // in at most one call per period.
        QStringList joined;
        for (const QStringList &batch : recorder.batches)
            joined += batch;
        QCOMPARE(joined, lines);
        QCOMPARE(recorder.batches.size(), 2u);
        QCOMPARE(recorder.batches[0].size(), 250); // appended before the pass at 1.5 s
    }

    void logBuffer_stopMakesOneFinalPassWithItsOwnFlush()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        LogBufferService buffer(scheduler);
        FlushRecorder recorder;
        buffer.start(0.75, recorder.flush());
        buffer.append(QStringLiteral("a"));
        buffer.append(QStringLiteral("b"));

        // stop() ends the loop for isRunning() at once but leaves the last flush to the scheduler,
        // so the caller's code is never entered from within stop().
        buffer.stop();
        QVERIFY(!buffer.isRunning());
        QVERIFY(recorder.batches.empty()); // not inside stop()
        buffer.append(QStringLiteral("c")); // still before the final pass
        // Runs what is already due without moving the clock, so the final pass does not wait for
        // the rest of the 750 ms period.
        scheduler->runDue();
        QCOMPARE(recorder.batches.size(), 1u);
        QCOMPARE(recorder.batches[0], (QStringList{"a", "b", "c"}));

        // The loop is over: later lines wait for the next start.
        buffer.append(QStringLiteral("d"));
        // Ten seconds would hold thirteen periods of the old loop, so one that survived its final
        // pass would show up as another batch or as a call still scheduled.
        scheduler->advance(10s);
        QCOMPARE(recorder.batches.size(), 1u);
        QCOMPARE(buffer.pending(), QStringList{"d"});
        QCOMPARE(scheduler->pendingCalls(), 0u);
    }

    void logBuffer_stopWhenIdleDoesNothing()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        LogBufferService buffer(scheduler);
        buffer.append(QStringLiteral("kept"));
        // No start() has supplied a flush, so there is nobody to hand the line to. It has to stay
        // pending instead of being dropped.
        buffer.stop();
        QCOMPARE(scheduler->pendingCalls(), 0u);
        QCOMPARE(buffer.pending(), QStringList{"kept"});
    }

    void logBuffer_restartHandsOldLinesToTheOldFlush()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        LogBufferService buffer(scheduler);
        FlushRecorder first, second;
        buffer.start(0.75, first.flush());
        buffer.append(QStringLiteral("old"));
        // Starting while a loop runs ends that loop as stop() would: its final pass is still owed,
        // and goes to the flush it was started with.
        buffer.start(0.5, second.flush());
        // The old loop's final pass must run before "new" is appended, since a final pass takes
        // whatever is pending by then and would hand "new" to the first flush.
        scheduler->runDue();
        QCOMPARE(first.batches, (std::vector<QStringList>{{"old"}}));

        buffer.append(QStringLiteral("new"));
        // The new period counts from the second start(): nothing at 499 ms, the pass at 500 ms.
        // The first loop's 750 ms plays no part any more.
        scheduler->advance(499ms);
        QVERIFY(second.batches.empty());
        scheduler->advance(1ms);
        QCOMPARE(second.batches, (std::vector<QStringList>{{"new"}}));
        QCOMPARE(first.batches.size(), 1u); // the old loop made no further pass
    }

    // ---- equality the coalescer publishes by ----

    void equality_data()
    {
        QTest::addColumn<RecognitionResult>("a");
        QTest::addColumn<RecognitionResult>("b");
        QTest::addColumn<bool>("same");

        // Each "false" row below starts from a fresh copy of this value and changes one field, so
        // a wrong outcome points at the comparison of that field.
        RecognitionResult base = result(QStringLiteral("OK"), QStringLiteral("12"));
        base.table.blinds = QStringLiteral("1/2");
        base.table.communityCards = {Card{"Ah"}, Card{"Kd"}, Card{"2c"}};
        base.players = {player(QStringLiteral("Bob"), QStringLiteral("100"), {Card{"Qs"}, Card{"Qh"}}),
                        player(QStringLiteral("Ann"), std::nullopt)};
        base.detectedNotes = {QStringLiteral("note")};
        QTest::newRow("identical") << base << base << true;

        RecognitionResult v = base;
        // The optional is now set but its text is empty. A comparison that fell back to an empty
        // string for absent values would take the two for equal.
        v.players[1].stack = QString();
        QTest::newRow("absent vs empty stack") << base << v << false;
        v = base;
        v.players[0].bet = QStringLiteral("0");
        QTest::newRow("bet appears") << base << v << false;
        v = base;
        v.players[0].cards.pop_back();
        QTest::newRow("fewer hole cards") << base << v << false;
        v = base;
        // The number of cards is unchanged, so only comparing the labels one by one can tell these
        // apart.
        v.players[0].cards[1].raw = QStringLiteral("Qd");
        QTest::newRow("other card label") << base << v << false;
        v = base;
        v.players.pop_back();
        QTest::newRow("fewer players") << base << v << false;
        v = base;
        v.table.communityCards.push_back(Card{"9s"});
        QTest::newRow("turn card") << base << v << false;
        v = base;
        v.table.pot.reset();
        QTest::newRow("pot absent") << base << v << false;
        v = base;
        v.table.blinds = QStringLiteral("2/4");
        QTest::newRow("blinds") << base << v << false;
        v = base;
        v.detectedNotes.append(QStringLiteral("more"));
        QTest::newRow("notes") << base << v << false;
        v = base;
        v.message = QStringLiteral("ok");
        QTest::newRow("message case") << base << v << false;

        RecognitionResult composed = base, decomposed = base;
        composed.players[0].name = QStringLiteral("Ren\u00e9");
        // The same name as four code units and as five, with the accent as a combining mark. Plain
        // QString equality would call them different, so the comparison has to normalize both
        // sides.
        decomposed.players[0].name = QStringLiteral("Rene\u0301");
        QTest::newRow("canonically equivalent name") << composed << decomposed << true;
        composed.message = QStringLiteral("\u00c5");  // Å
        // Both strings are one code unit long, so equal length says nothing here. The two names
        // set above still differ in form as well, so this row needs both fields normalized.
        decomposed.message = QStringLiteral("\u212b"); // Angstrom sign, canonically Å
        QTest::newRow("canonically equivalent message") << composed << decomposed << true;
    }

    void equality()
    {
        QFETCH(RecognitionResult, a);
        QFETCH(RecognitionResult, b);
        QFETCH(bool, same);
        QCOMPARE(sameRecognition(a, b), same);
        // Checked both ways round because a comparison that walked only the first argument's
        // players or cards could miss extra entries in the second.
        QCOMPARE(sameRecognition(b, a), same);
    }

    // ---- coalescer ----

    void coalescer_publishesOnlyChangesOncePerPeriod()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        UIPublishCoalescer coalescer(scheduler);
        // The source lambda captures this by reference and copies it on each read, so a pass sees
        // the value as it stands at that moment.
        std::optional<RecognitionResult> hot;
        std::vector<QString> published;
        coalescer.run(0.12, [&] { return hot; }, [&](const RecognitionResult &r) { published.push_back(r.message); });

        scheduler->advance(120ms); // nothing to read: nothing published, ever
        QVERIFY(published.empty());

        // Many results within one period: only the newest is published.
        for (int i = 0; i < 10; ++i) {
            // r0 is set at 120 ms and r9 at 210 ms, all between the passes at 120 ms and 240 ms.
            // The nine earlier values are overwritten before any pass reads them.
            hot = result(QStringLiteral("r%1").arg(i));
            scheduler->advance(10ms);
        }
        scheduler->advance(20ms); // t = 240 ms
        QCOMPARE(published, (std::vector<QString>{"r9"}));

        // Equal results (a fresh copy each time) are not published again.
        for (int i = 0; i < 5; ++i) {
            hot = result(QStringLiteral("r9"));
            scheduler->advance(120ms);
        }
        QCOMPARE(published.size(), 1u);

        // A, B, A: the value published before, but not last, is published again.
        hot = result(QStringLiteral("A"));
        scheduler->advance(120ms);
        hot = result(QStringLiteral("B"));
        scheduler->advance(120ms);
        hot = result(QStringLiteral("A"));
        // Only the last published value counts for the comparison. A differs from B, so it goes
        // out again; a record of all past values would wrongly hold it back.
        scheduler->advance(120ms);
        QCOMPARE(published, (std::vector<QString>{"r9", "A", "B", "A"}));
    }

    void coalescer_republishesAfterCancel()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        UIPublishCoalescer coalescer(scheduler);
        std::optional<RecognitionResult> hot = result(QStringLiteral("same"));
        int firstSinkCalls = 0, secondSinkCalls = 0;
        coalescer.run(0.12, [&] { return hot; }, [&](const RecognitionResult &) { ++firstSinkCalls; });
        scheduler->advance(120ms);
        QCOMPARE(firstSinkCalls, 1);
        QVERIFY(coalescer.lastPublished());

        // Cancelling forgets the last published value at once, so that a later run() publishes its
        // first value even when it is equal.
        coalescer.cancel();
        QVERIFY(!coalescer.isRunning());
        QVERIFY(!coalescer.lastPublished());
        // The cancelled loop's final pass finds a value and, with nothing
        // published as far as it knows, hands it to its own sink.
        scheduler->runDue();
        QCOMPARE(firstSinkCalls, 2);

        coalescer.cancel(); // forgets that final publication too
        hot = result(QStringLiteral("same"));
        coalescer.run(0.12, [&] { return hot; }, [&](const RecognitionResult &) { ++secondSinkCalls; });
        scheduler->advance(120ms);
        QCOMPARE(secondSinkCalls, 1); // equal to what the views show, published anyway
        // The first loop ended with its final pass, so the second run's clock advance must not
        // reach the first sink.
        QCOMPARE(firstSinkCalls, 2);
    }

    void coalescer_finalPassAfterSourceClearedPublishesNothing()
    {
        auto scheduler = std::make_shared<ManualScheduler>();
        UIPublishCoalescer coalescer(scheduler);
        std::optional<RecognitionResult> hot = result(QStringLiteral("x"));
        int sinkCalls = 0;
        coalescer.run(0.12, [&] { return hot; }, [&](const RecognitionResult &) { ++sinkCalls; });
        scheduler->advance(120ms);
        coalescer.cancel();
        hot.reset(); // what the coordinator's stop does right after cancelling
        // The final pass reads the source when it runs, not when cancel() is called. By then the
        // source is empty, so there is no value to hand to the sink.
        scheduler->advance(1s);
        QCOMPARE(sinkCalls, 1);
        QCOMPARE(scheduler->pendingCalls(), 0u);
    }

    // ---- the real scheduler ----

    void timerScheduler_runsInDueOrderAndHonoursCancelAndContext()
    {
        TimerScheduler scheduler;
        QObject context;
        // A call is tied to its context object. Destroying this one before the event loop runs
        // must drop its 5 ms call.
        auto doomed = std::make_unique<QObject>();
        QStringList ran;
        scheduler.schedule(30ms, &context, [&] { ran << "30"; });
        const auto cancelled = scheduler.schedule(10ms, &context, [&] { ran << "cancelled"; });
        // Even a delay of zero has to go through the event loop. Scheduled after the 30 ms call,
        // it must still run before it.
        scheduler.schedule(0ms, &context, [&] { ran << "0"; });
        scheduler.schedule(5ms, doomed.get(), [&] { ran << "doomed"; });
        scheduler.cancel(cancelled);
        scheduler.cancel(cancelled); // twice is harmless
        doomed.reset();
        QVERIFY(ran.isEmpty()); // never inside schedule()

        QElapsedTimer clock;
        clock.start();
        // Spins the event loop until the whole list matches. The dropped calls were due at 5 and
        // 10 ms, so had either run, it would stand between "0" and "30" and the lists could never
        // match.
        QTRY_COMPARE_WITH_TIMEOUT(ran, (QStringList{"0", "30"}), 2000);
        QVERIFY(clock.elapsed() >= 30);
    }

    void fromSeconds_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<qint64>("nanoseconds");
        QTest::newRow("0.08") << 0.08 << qint64(80'000'000);
        QTest::newRow("0.75") << 0.75 << qint64(750'000'000);
        QTest::newRow("negative") << -1.0 << qint64(0);
        // NaN is neither below nor above zero, so a plain test for negative values lets it
        // through, and converting it to an integer is undefined.
        QTest::newRow("nan") << std::nan("") << qint64(0);
        // Just under two nanoseconds gives 1, not 2: fractions are cut off, not rounded.
        QTest::newRow("truncated") << 1.9999999999e-9 << qint64(1);
    }

    void fromSeconds()
    {
        QFETCH(double, seconds);
        QFETCH(qint64, nanoseconds);
        // QCOMPARE wants both sides of one type, and the count type of a duration need not be
        // qint64.
        QCOMPARE(qint64(SessionScheduler::fromSeconds(seconds).count()), nanoseconds);
    }
};

// The timers need an event loop but no GUI, so a core application is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TestSessionLoops)
#include "test_session_loops.moc"
