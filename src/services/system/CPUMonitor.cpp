#include "services/system/CPUMonitor.h"

#include <QFile>
#include <QTimer>

#include <cmath>

namespace quorvel {

CPUMonitor::CPUMonitor(QObject *parent, QString statPath) : QObject(parent), m_statPath(std::move(statPath)) {}

void CPUMonitor::start()
{
    sample();
    // Deleted at once rather than later, so exactly one timer exists afterwards.
    delete m_timer;
    m_timer = new QTimer(this);
    m_timer->setInterval(kPeriodMs);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &CPUMonitor::tick);
    m_timer->start();
}

std::optional<double> CPUMonitor::sample()
{
    const std::optional<HostCPULoadInfo> cur = read();
    if (!cur)
        return std::nullopt;
    const double load = loadBetween(m_prev, *cur);
    m_prev = *cur;
    return load;
}

void CPUMonitor::tick()
{
    const std::optional<double> load = sample();
    if (!load)
        return;
    const double value = clampLoad(*load);
    if (value == m_cpuUsage)
        return;
    m_cpuUsage = value;
    emit cpuUsageChanged(m_cpuUsage);
}

std::optional<CPUMonitor::HostCPULoadInfo> CPUMonitor::read() const
{
    QFile file(m_statPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // /proc files report a size of 0, so read until the end; the aggregate line
    // comes first and the whole file is a few kilobytes.
    return parseProcStat(file.readAll());
}

std::optional<CPUMonitor::HostCPULoadInfo> CPUMonitor::parseProcStat(const QByteArray &contents)
{
    for (const QByteArray &line : contents.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.isEmpty() || fields.first() != "cpu")
            continue;
        // user nice system idle [iowait irq softirq steal guest guest_nice]:
        // idle is idle + iowait; everything else is busy. Interrupt and stolen
        // time are busy too, as `top` counts them, or a machine busy with
        // interrupts would read idle. Guest time is already inside user and nice.
        if (fields.size() < 5)
            return std::nullopt;
        quint64 value[8] = {};
        for (int i = 0; i < 8 && i + 1 < fields.size(); ++i) {
            bool ok = false;
            value[i] = fields[i + 1].toULongLong(&ok);
            if (!ok)
                return std::nullopt;
        }
        HostCPULoadInfo info;
        info.user = value[0];
        info.nice = value[1];
        info.system = value[2] + value[5] + value[6] + value[7];
        info.idle = value[3] + value[4];
        return info;
    }
    return std::nullopt;
}

double CPUMonitor::loadBetween(const HostCPULoadInfo &prev, const HostCPULoadInfo &cur)
{
    // Converted before any arithmetic: unsigned differences would wrap.
    const double idleDiff = double(cur.idle) - double(prev.idle);
    const double totalDiff = (double(cur.user) + double(cur.system) + double(cur.idle) + double(cur.nice))
        - (double(prev.user) + double(prev.system) + double(prev.idle) + double(prev.nice));
    const double idle = idleDiff > 0 ? idleDiff : 0;
    const double total = totalDiff > 1 ? totalDiff : 1;
    return 1 - idle / total;
}

double CPUMonitor::clampLoad(double load)
{
    if (std::isnan(load) || load < 0)
        return 0;
    return load > 1 ? 1 : load;
}

} // namespace quorvel
