#include "datasettools/ToolWorker.h"

#include <QtTest>

#include <functional>

using namespace quorvel;

namespace {

// Lets queued calls in until `done` holds, for at most five seconds.
bool waitUntil(const std::function<bool()> &done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return done();
}

} // namespace

class TestToolWorker : public QObject {
    Q_OBJECT

private slots:
    // A job may end before run() has returned (a tiny folder, a busy machine).
    // Its result must still come afterwards, never inside run(), and after the
    // job's progress: a caller that marks its job as started once run() returns
    // would otherwise show a finished job as running for good. The pause lets
    // the pool's thread fall asleep, which is when the race was seen.
    void aJobThatEndsAtOnceReportsAfterRunReturns()
    {
        ToolWorker worker;
        for (int i = 0; i < 1000; ++i) {
            QStringList seen;
            bool busyWhenApplied = false;
            connect(&worker, &ToolWorker::progressed, this,
                    [&](int done, int total) { seen << QStringLiteral("%1/%2").arg(done).arg(total); });
            QVERIFY(worker.run(
                [](ToolProgress &progress) {
                    for (int step = 1; step <= 3; ++step)
                        progress.report(step, 3);
                    return QStringLiteral("done");
                },
                [&](QString result) {
                    seen << result;
                    busyWhenApplied = worker.isBusy();
                }));
            QVERIFY2(!seen.contains(QStringLiteral("done")), qPrintable(QStringLiteral("job %1 applied inside run()").arg(i)));
            QVERIFY(worker.isBusy());
            QVERIFY(!worker.run([](ToolProgress &) { return 2; }, [](int) {}));
            QVERIFY(waitUntil([&] { return seen.contains(QStringLiteral("done")); }));
            // Steps between the first and the last may be left out when they come quickly.
            QCOMPARE(seen, (QStringList{"1/3", "3/3", "done"}));
            QVERIFY(busyWhenApplied);
            QVERIFY(!worker.isBusy());
            worker.disconnect(this);
            QThread::usleep(200);
        }
    }
};

QTEST_GUILESS_MAIN(TestToolWorker)
#include "test_tool_worker.moc"
