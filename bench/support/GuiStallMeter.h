#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

#include <time.h>

// Measures the longest time the GUI thread was busy: a 1 ms precise timer ticks
// on the event loop, and the widest gap between two ticks (or between the last
// tick and stop()) is the longest stall, timer granularity included.
//
// On a loaded machine that gap also holds the time the scheduler gave other
// processes; longestBusyMs() is the most CPU time the GUI thread itself spent
// between two ticks, which is what the measured code costs the window.
class GuiStallMeter {
public:
    GuiStallMeter()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { tick(); });
    }

    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_lastCpu = threadCpuNs();
        m_longestBusy = 0;
        m_timer.start();
    }

    // Stops ticking and returns the longest stall in milliseconds.
    double stop()
    {
        m_timer.stop();
        tick();
        return double(m_longest) / 1e6;
    }

    // The most CPU time the GUI thread spent between two ticks, in milliseconds
    // (valid after stop()).
    double longestBusyMs() const { return double(m_longestBusy) / 1e6; }

private:
    static qint64 threadCpuNs()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
        const qint64 cpu = threadCpuNs();
        m_longestBusy = std::max(m_longestBusy, cpu - m_lastCpu);
        m_lastCpu = cpu;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
    qint64 m_lastCpu = 0;
    qint64 m_longestBusy = 0;
};
