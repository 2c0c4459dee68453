#include "services/dataset/AutoCaptureService.h"

#include <QElapsedTimer>
#include <QPromise>
#include <QSignalSpy>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace quorvel;
using namespace std::chrono_literals;

namespace {

// One second of interval lasts this long in these tests.
constexpr auto kSecond = 40ms;
constexpr qint64 kSecondMs = 40;

// The action's calls: when each began and ended (ms on one monotonic clock), and
// how many ran at once at most. An action either finishes at once or after
// `duration`, or waits for the test to finish it.
struct ActionLog {
    QElapsedTimer clock;
    QList<qint64> starts;
    QList<qint64> ends;
    int running = 0;
    int maxRunning = 0;
    std::chrono::milliseconds duration{0};
    bool holdOpen = false;
    std::shared_ptr<QPromise<void>> held;
    QObject context;

    ActionLog() { clock.start(); }

    AutoCaptureService::Action action()
    {
        return [this]() -> QFuture<void> {
            starts << clock.elapsed();
            maxRunning = std::max(maxRunning, ++running);
            auto promise = std::make_shared<QPromise<void>>();
            QFuture<void> future = promise->future();
            promise->start();
            if (holdOpen) {
                held = promise;
                return future;
            }
            if (duration == 0ms) {
                end(*promise);
                return future;
            }
            // Bound to the log, so a call still under way when a test ends dies with it.
            QTimer::singleShot(duration, &context, [this, promise] { end(*promise); });
            return future;
        };
    }

    void end(QPromise<void> &promise)
    {
        --running;
        ends << clock.elapsed();
        promise.finish();
    }

    void finishHeld()
    {
        auto promise = std::move(held);
        end(*promise);
    }
};

struct Settings {
    AutoCaptureService::Config config{true, 1};
    int reads = 0;
    AutoCaptureService::ConfigProvider provider()
    {
        return [this] {
            ++reads;
            return config;
        };
    }
};

void waitMs(qint64 ms) { QTest::qWait(int(ms)); }

} // namespace

class TestAutoCapture : public QObject {
    Q_OBJECT

private slots:
    void sleepDuration_data();
    void sleepDuration();
    void firstCallAfterOneClampedInterval();
    void slowActionsNeverOverlap();
    void stopWhileSleepingMakesNoCall();
    void stopDuringActionWaitsForItAndCallsNoMore();
    void restartDuringActionDoesNotOverlap();
    void restartWhileSleepingReplacesTheLoop();
    void disabledPassesOnlyReadSettings();
    void stopFromInsideTheAction();
};

void TestAutoCapture::sleepDuration_data()
{
    QTest::addColumn<double>("interval");
    QTest::addColumn<qint64>("nanoseconds");
    QTest::newRow("below one") << 0.2 << qint64(1'000'000'000);
    QTest::newRow("zero") << 0.0 << qint64(1'000'000'000);
    QTest::newRow("negative") << -5.0 << qint64(1'000'000'000);
    QTest::newRow("not a number") << std::nan("") << qint64(1'000'000'000);
    QTest::newRow("fraction") << 2.5 << qint64(2'500'000'000);
    QTest::newRow("at most") << 300.0 << qint64(300'000'000'000);
    QTest::newRow("above") << 1000.0 << qint64(300'000'000'000);
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << qint64(300'000'000'000);
}

void TestAutoCapture::sleepDuration()
{
    QFETCH(double, interval);
    QFETCH(qint64, nanoseconds);
    QCOMPARE(qint64(AutoCaptureService::sleepDuration(interval).count()), nanoseconds);
}

void TestAutoCapture::firstCallAfterOneClampedInterval()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    Settings settings;
    settings.config.interval = 0.2; // held to one second
    QSignalSpy running(&service, &AutoCaptureService::isRunningChanged);
    service.start(settings.provider(), log.action());
    QVERIFY(service.isRunning());
    QCOMPARE(running.size(), 1);
    QVERIFY(log.starts.isEmpty());

    // At least: a busy machine may let more calls pass between two looks.
    QTRY_VERIFY_WITH_TIMEOUT(log.starts.size() >= 3, 5000);
    QVERIFY2(log.starts[0] >= kSecondMs - 2, qPrintable(QString::number(log.starts[0])));
    // Each wait starts when the previous call has ended.
    QVERIFY(log.starts[1] - log.ends[0] >= kSecondMs - 2);
    QVERIFY(log.starts[2] - log.ends[1] >= kSecondMs - 2);
    service.stop();
}

void TestAutoCapture::slowActionsNeverOverlap()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    log.duration = std::chrono::milliseconds(3 * kSecondMs); // longer than the interval
    Settings settings;
    QSignalSpy busy(&service, &AutoCaptureService::isBusyChanged);
    service.start(settings.provider(), log.action());

    QTRY_VERIFY_WITH_TIMEOUT(log.ends.size() >= 3, 5000);
    service.stop();
    QCOMPARE(log.maxRunning, 1);
    for (int i = 1; i < log.ends.size(); ++i)
        QVERIFY2(log.starts[i] - log.ends[i - 1] >= kSecondMs - 2,
                 qPrintable(QStringLiteral("call %1 began %2 ms after the previous ended").arg(i).arg(log.starts[i] - log.ends[i - 1])));
    QVERIFY(busy.size() >= 6);
    QCOMPARE(busy.first().first().toBool(), true);
}

void TestAutoCapture::stopWhileSleepingMakesNoCall()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    Settings settings;
    settings.config.interval = 2;
    service.start(settings.provider(), log.action());
    waitMs(kSecondMs);
    service.stop();
    QVERIFY(!service.isRunning());
    waitMs(5 * kSecondMs);
    QVERIFY(log.starts.isEmpty());
    QCOMPARE(settings.reads, 1);
}

void TestAutoCapture::stopDuringActionWaitsForItAndCallsNoMore()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    log.holdOpen = true;
    Settings settings;
    service.start(settings.provider(), log.action());
    QTRY_COMPARE_WITH_TIMEOUT(log.starts.size(), 1, 5000);
    QVERIFY(service.isBusy());

    service.stop();
    QVERIFY(!service.isRunning());
    // The call under way is not interrupted, and the service says so.
    QVERIFY(service.isBusy());
    log.finishHeld();
    QTRY_VERIFY(!service.isBusy());
    waitMs(4 * kSecondMs);
    QCOMPARE(log.starts.size(), 1);
}

void TestAutoCapture::restartDuringActionDoesNotOverlap()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    log.holdOpen = true;
    Settings settings;
    service.start(settings.provider(), log.action());
    QTRY_COMPARE_WITH_TIMEOUT(log.starts.size(), 1, 5000);

    // A new loop while the old call runs: its passes find the service busy.
    service.start(settings.provider(), log.action());
    waitMs(4 * kSecondMs);
    QCOMPARE(log.starts.size(), 1);

    log.holdOpen = false;
    log.finishHeld();
    // The new loop calls again on its next pass; the old loop never again.
    QTRY_VERIFY_WITH_TIMEOUT(log.starts.size() >= 3, 5000);
    const qint64 second = log.starts[1];
    service.stop();
    QCOMPARE(log.maxRunning, 1);
    QVERIFY(log.starts[2] - second >= kSecondMs - 2);
}

void TestAutoCapture::restartWhileSleepingReplacesTheLoop()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    Settings settings;
    settings.config.interval = 4;
    service.start(settings.provider(), log.action());
    waitMs(2 * kSecondMs);
    const qint64 restart = log.clock.elapsed();
    service.start(settings.provider(), log.action());

    // The first loop would have called at 4 s; only the new one calls, 4 s after its start.
    QTRY_COMPARE_WITH_TIMEOUT(log.starts.size(), 1, 5000);
    QVERIFY2(log.starts[0] - restart >= 4 * kSecondMs - 2, qPrintable(QString::number(log.starts[0] - restart)));
    waitMs(kSecondMs);
    QCOMPARE(log.starts.size(), 1);
    service.stop();
}

void TestAutoCapture::disabledPassesOnlyReadSettings()
{
    AutoCaptureService service(nullptr, kSecond);
    ActionLog log;
    Settings settings;
    settings.config.enabled = false;
    service.start(settings.provider(), log.action());
    QTRY_VERIFY_WITH_TIMEOUT(settings.reads >= 3, 5000);
    QVERIFY(log.starts.isEmpty());
    QVERIFY(service.isRunning());

    // Switched on: the call comes at the end of the pass that reads the new value.
    settings.config.enabled = true;
    const qint64 switched = log.clock.elapsed();
    // Once on, calls follow each other at the interval: a busy machine may look only after several.
    QTRY_VERIFY_WITH_TIMEOUT(log.starts.size() >= 1, 5000);
    QVERIFY(log.starts[0] - switched <= 2 * kSecondMs + 1000); // generous: timers slip on a busy machine
    service.stop();
}

void TestAutoCapture::stopFromInsideTheAction()
{
    AutoCaptureService service(nullptr, kSecond);
    int calls = 0;
    Settings settings;
    service.start(settings.provider(), [&]() -> QFuture<void> {
        ++calls;
        service.stop();
        return QtFuture::makeReadyFuture();
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, 5000);
    QTRY_VERIFY(!service.isBusy());
    waitMs(3 * kSecondMs);
    QCOMPARE(calls, 1);
    QVERIFY(!service.isRunning());
}

QTEST_GUILESS_MAIN(TestAutoCapture)
#include "test_auto_capture.moc"
