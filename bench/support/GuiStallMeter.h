#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// Measures the longest time the GUI thread was busy: a 1 ms precise timer ticks
// on the event loop, and the widest gap between two ticks (or between the last
// tick and stop()) is the longest stall, timer granularity included.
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
        m_timer.start();
    }

    // Stops ticking and returns the longest stall in milliseconds.
    double stop()
    {
        m_timer.stop();
        tick();
        return double(m_longest) / 1e6;
    }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }

    QElapsedTimer m_clock;
    QTimer m_timer;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
