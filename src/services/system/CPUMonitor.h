#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>

class QTimer;

namespace quorvel {

// The machine's processor load, measured once a second from the kernel's
// cumulative tick counters and published as a fraction 0…1. Lives on the main
// thread; runs from start until it is destroyed.
class CPUMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY cpuUsageChanged)

public:
    // Tick totals over all processors since start-up. Kernel, interrupt (irq,
    // softirq) and stolen time count as system, as `top` counts them; I/O wait
    // counts as idle.
    struct HostCPULoadInfo {
        quint64 user = 0;
        quint64 system = 0;
        quint64 idle = 0;
        quint64 nice = 0;

        friend bool operator==(const HostCPULoadInfo &, const HostCPULoadInfo &) = default;
    };

    static constexpr int kPeriodMs = 1000;

    // `statPath` is the kernel statistics file; tests hand in a fixture.
    explicit CPUMonitor(QObject *parent = nullptr, QString statPath = QStringLiteral("/proc/stat"));

    double cpuUsage() const { return m_cpuUsage; }
    const HostCPULoadInfo &previous() const { return m_prev; }

    // Primes the previous reading, then (re)starts the one-second timer; a second
    // call replaces the running timer.
    void start();

    // The load since the previous reading, not yet clamped, updating the previous
    // reading; none when the counters cannot be read (the previous reading stays).
    std::optional<double> sample();
    // The timer's handler: publishes the clamped load, or keeps the last value
    // when the reading failed.
    void tick();

    // The aggregate "cpu" line of /proc/stat; none when it is missing or malformed.
    static std::optional<HostCPULoadInfo> parseProcStat(const QByteArray &contents);
    // 1 − idle difference ÷ total difference, with the idle difference held to ≥ 0
    // and the total to ≥ 1, so a quiet or wrapped interval never divides by zero.
    static double loadBetween(const HostCPULoadInfo &prev, const HostCPULoadInfo &cur);
    // 0…1; not a number gives 0.
    static double clampLoad(double load);

signals:
    void cpuUsageChanged(double cpuUsage);

private:
    std::optional<HostCPULoadInfo> read() const;

    double m_cpuUsage = 0;
    QTimer *m_timer = nullptr;
    HostCPULoadInfo m_prev;
    QString m_statPath;
};

} // namespace quorvel
