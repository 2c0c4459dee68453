#include "services/system/CPUMonitor.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

using namespace quorvel;

namespace {

// The head of a real /proc/stat: the aggregate line, then per-processor lines.
QByteArray statFile(const QByteArray &aggregate)
{
    // The processor lines carry small numbers unlike those of the aggregate rows, so a parser that
    // took cpu0 or summed the lines would give visibly wrong counters.
    return aggregate + "\ncpu0 1 2 3 4 5 6 7 8 0 0\ncpu1 1 2 3 4 5 6 7 8 0 0\nintr 12345 0 0\nctxt 999\n";
}

// QVERIFY returns only from this helper, after marking the test as failed; the calling test
// function goes on running.
void writeStat(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    // Truncating matters because the texts differ in length: the tail of a longer first reading
    // would otherwise survive behind a shorter second one.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The write may stay in QFile's buffer until the destructor closes the file on return, so the
    // monitor must not read before this function has ended.
    file.write(contents);
}

} // namespace

class TestCPUMonitor : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // One path serves the whole class, so contents left by one test are still there for the next;
    // each test writes its own first reading before it samples.
    QString statPath() const { return m_dir.filePath(QStringLiteral("stat")); }

private slots:
    void parse_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<quint64>("user");
        QTest::addColumn<quint64>("system");
        QTest::addColumn<quint64>("idle");
        QTest::addColumn<quint64>("nice");

        // user nice system idle iowait irq softirq steal guest guest_nice
        // irq, softirq and steal are busy (system); guest is already inside user.
        QTest::newRow("full line") << statFile("cpu  100 20 30 400 50 6 7 8 90 10") << true
                                   << quint64(100) << quint64(30 + 6 + 7 + 8) << quint64(400 + 50) << quint64(20);
        QTest::newRow("old kernel, four fields") << statFile("cpu 1 2 3 4") << true
                                                 << quint64(1) << quint64(3) << quint64(4) << quint64(2);
        // 5000000000 is above 4294967295, the largest 32-bit unsigned value, so counters kept in
        // 32 bits would fail here.
        QTest::newRow("64-bit counters") << statFile("cpu 5000000000 0 0 6000000000") << true
                                         << quint64(5000000000) << quint64(0) << quint64(6000000000) << quint64(0);
        // "cpu0" also begins with "cpu"; the aggregate line has to be recognised by its whole
        // first word.
        QTest::newRow("no aggregate line") << QByteArray("cpu0 1 2 3 4\nintr 1\n") << false
                                           << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        // The idle field is missing, and it must not be taken from the cpu0 line that follows.
        QTest::newRow("too few fields") << statFile("cpu 1 2 3") << false
                                        << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("not a number") << statFile("cpu 1 2 x 4") << false
                                      << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("negative") << statFile("cpu 1 -2 3 4") << false
                                  << quint64(0) << quint64(0) << quint64(0) << quint64(0);
        QTest::newRow("empty") << QByteArray() << false << quint64(0) << quint64(0) << quint64(0) << quint64(0);
    }

    void parse()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, valid);
        const auto info = CPUMonitor::parseProcStat(contents);
        QCOMPARE(info.has_value(), valid);
        // An empty optional must not be dereferenced, and the rejected rows have only placeholder
        // zeros to compare.
        if (!valid)
            return;
        QFETCH(quint64, user);
        QFETCH(quint64, system);
        QFETCH(quint64, idle);
        QFETCH(quint64, nice);
        QCOMPARE(info->user, user);
        QCOMPARE(info->system, system);
        QCOMPARE(info->idle, idle);
        QCOMPARE(info->nice, nice);
    }

    // Two successive readings of the fixture file and the load published between them.
    void loadBetweenReadings_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        // The raw result of sample() and the value tick() publishes are separate columns because
        // they part when the raw load leaves the range 0 to 1.
        QTest::addColumn<double>("sampled");
        QTest::addColumn<double>("published");

        // The total grows from 1000 to 1100 and idle by 0, so the load is 1 - 0/100 = 1.
        QTest::newRow("busy: no idle ticks") << QByteArray("cpu 100 0 100 800") << QByteArray("cpu 150 0 150 800")
                                             << 1.0 << 1.0;
        // User and system grow by 5 each and idle by 90: 1 - 90/100 = 0.1.
        QTest::newRow("idle grew by 90 of 100") << QByteArray("cpu 100 0 100 800") << QByteArray("cpu 105 0 105 890")
                                                << 0.1 << 0.1;
        QTest::newRow("all idle") << QByteArray("cpu 100 0 100 800") << QByteArray("cpu 100 0 100 900") << 0.0 << 0.0;
        // User grows by 50 and iowait by 50. With iowait counted as idle the load is 1 - 50/100 =
        // 0.5; counted as busy it would be 1.
        QTest::newRow("iowait counts as idle") << QByteArray("cpu 100 0 100 800 0")
                                               << QByteArray("cpu 150 0 100 800 50") << 0.5 << 0.5;
        // Half the interval went to interrupts and stolen time: busy, as top says.
        QTest::newRow("interrupts and steal are busy") << QByteArray("cpu 100 0 100 800 0 0 0 0")
                                                       << QByteArray("cpu 100 0 100 850 0 30 10 10") << 0.5 << 0.5;
        // A total difference of 0 is held to 1 to avoid dividing by zero, which makes the load 1 -
        // 0/1 = 1, so an unchanged file reads as fully busy.
        QTest::newRow("no change") << QByteArray("cpu 100 0 100 800") << QByteArray("cpu 100 0 100 800") << 1.0 << 1.0;
        // Idle went backwards, total still grew: idle difference held to 0.
        QTest::newRow("idle counter backwards") << QByteArray("cpu 100 0 100 800")
                                                << QByteArray("cpu 1000 0 100 700") << 1.0 << 1.0;
        // Everything went backwards (reset): total held to 1, idle difference to 0.
        QTest::newRow("all counters backwards") << QByteArray("cpu 100 5 100 800")
                                                << QByteArray("cpu 1 0 1 10") << 1.0 << 1.0;
        // Idle grew more than the total, because another counter went backwards:
        // the raw load is negative and the published one is held to 0.
        QTest::newRow("user backwards, idle up") << QByteArray("cpu 1000 0 100 800")
                                                 << QByteArray("cpu 100 0 100 1000") << 1.0 - 200.0 / 1.0 << 0.0;
    }

    void loadBetweenReadings()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(double, sampled);
        QFETCH(double, published);

        writeStat(statPath(), statFile(first));
        CPUMonitor monitor(nullptr, statPath());
        QCOMPARE(monitor.cpuUsage(), 0.0);
        QVERIFY(monitor.sample()); // primes
        QCOMPARE(monitor.previous(), *CPUMonitor::parseProcStat(statFile(first)));

        writeStat(statPath(), statFile(second));
        const std::optional<double> load = monitor.sample();
        QVERIFY(load);
        // QCOMPARE compares doubles with a tolerance, which the 0.1 row needs: 1 - 0.9 is not
        // exactly 0.1 in binary.
        QCOMPARE(*load, sampled);
        QCOMPARE(monitor.previous(), *CPUMonitor::parseProcStat(statFile(second)));

        // The same pair through the timer's handler publishes the clamped value.
        writeStat(statPath(), statFile(first));
        // Sampling the first text again puts the previous reading back, so the tick below sees the
        // same pair as the direct call did.
        QVERIFY(monitor.sample());
        writeStat(statPath(), statFile(second));
        QSignalSpy changed(&monitor, &CPUMonitor::cpuUsageChanged);
        monitor.tick();
        QCOMPARE(monitor.cpuUsage(), published);
        QVERIFY(monitor.cpuUsage() >= 0.0 && monitor.cpuUsage() <= 1.0);
        // The usage starts at 0, so publishing 0 changes nothing and sends no signal. The single
        // signal for other values also shows that the earlier sample() calls published nothing
        // themselves.
        QCOMPARE(changed.size(), published == 0.0 ? 0 : 1);
    }

    void failedReadingKeepsState()
    {
        writeStat(statPath(), statFile("cpu 100 0 100 800"));
        CPUMonitor monitor(nullptr, statPath());
        QVERIFY(monitor.sample());
        writeStat(statPath(), statFile("cpu 150 0 150 800"));
        monitor.tick();
        QCOMPARE(monitor.cpuUsage(), 1.0);
        const CPUMonitor::HostCPULoadInfo good = monitor.previous();

        // Neither sample() nor tick() may replace the stored reading or the published load when
        // the text cannot be parsed.
        writeStat(statPath(), "garbage");
        QCOMPARE(monitor.sample(), std::nullopt);
        monitor.tick();
        QCOMPARE(monitor.cpuUsage(), 1.0);
        QCOMPARE(monitor.previous(), good);

        // The next good reading covers the whole gap since the last good one.
        writeStat(statPath(), statFile("cpu 160 0 160 880"));
        // From 150/150/800 to 160/160/880 the total grows by 100 and idle by 80, giving 0.2.
        monitor.tick();
        QCOMPARE(monitor.cpuUsage(), 0.2);

        // A missing file ends the same way as an unreadable text: no value.
        QFile::remove(statPath());
        QCOMPARE(monitor.sample(), std::nullopt);
    }

    void clampLoad_data()
    {
        QTest::addColumn<double>("load");
        QTest::addColumn<double>("clamped");
        QTest::newRow("inside") << 0.25 << 0.25;
        QTest::newRow("below") << -3.0 << 0.0;
        QTest::newRow("above") << 1.5 << 1.0;
        // Every ordered comparison with NaN is false, so a clamp built from comparisons must be
        // arranged to let NaN end at 0.
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 0.0;
        QTest::newRow("-inf") << -std::numeric_limits<double>::infinity() << 0.0;
    }

    void clampLoad()
    {
        QFETCH(double, load);
        QFETCH(double, clamped);
        QCOMPARE(CPUMonitor::clampLoad(load), clamped);
    }

    void startTwiceLeavesOneTimer()
    {
        writeStat(statPath(), statFile("cpu 100 0 100 800"));
        CPUMonitor monitor(nullptr, statPath());
        monitor.start();
        QCOMPARE(monitor.previous().idle, quint64(800)); // start primes the previous reading
        // The changed idle count shows that a second start() takes a fresh priming reading as well
        // as keeping the single timer.
        writeStat(statPath(), statFile("cpu 100 0 100 900"));
        monitor.start();
        QCOMPARE(monitor.previous().idle, quint64(900));
        const QList<QTimer *> timers = monitor.findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        QVERIFY(timers.first()->isActive());
        QCOMPARE(timers.first()->interval(), CPUMonitor::kPeriodMs);
        QCOMPARE(monitor.cpuUsage(), 0.0); // nothing published before the first tick
    }

    void timerPublishesOncePerSecond()
    {
        writeStat(statPath(), statFile("cpu 100 0 100 800"));
        CPUMonitor monitor(nullptr, statPath());
        QSignalSpy changed(&monitor, &CPUMonitor::cpuUsageChanged);
        monitor.start();
        // Written after start() has primed on the first text: 50 of the next 100 ticks are idle,
        // so the first tick publishes 0.5.
        writeStat(statPath(), statFile("cpu 125 0 125 850"));
        // Half a second is too early for the first tick; the wait below then allows up to two more
        // seconds, so a loaded machine does not fail the test.
        QTest::qWait(500);
        QCOMPARE(changed.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, 2000);
        QCOMPARE(monitor.cpuUsage(), 0.5);
    }

    void destroyedMonitorStopsTicking()
    {
        writeStat(statPath(), statFile("cpu 100 0 100 800"));
        auto monitor = std::make_unique<CPUMonitor>(nullptr, statPath());
        monitor->start();
        // QPointer turns null when its object is deleted, so it can be checked after the monitor
        // that owned the timer is gone.
        QPointer<QTimer> timer = monitor->findChild<QTimer *>();
        QVERIFY(timer);
        monitor.reset();
        QVERIFY(timer.isNull());
    }

    void readsTheRealProcStat()
    {
        if (!QFile::exists(QStringLiteral("/proc/stat")))
            QSKIP("no /proc/stat here");
        CPUMonitor monitor;
        QVERIFY(monitor.sample());
        QVERIFY(monitor.previous().idle > 0);
    }
};

// The timer tests need an event loop but no display, which a core application provides.
QTEST_GUILESS_MAIN(TestCPUMonitor)
#include "test_cpu_monitor.moc"
