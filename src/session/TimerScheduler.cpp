#include "session/TimerScheduler.h"

#include <cmath>
#include <limits>

namespace quorvel {

std::shared_ptr<SessionScheduler> SessionScheduler::makeTimerScheduler()
{
    return std::make_shared<TimerScheduler>();
}

std::chrono::nanoseconds SessionScheduler::fromSeconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return std::chrono::nanoseconds(0);
    const double nanos = seconds * 1e9;
    // A day is far beyond any period the session uses, and keeps QTimer's int
    // milliseconds in range.
    constexpr double limit = 86400.0 * 1e9;
    return std::chrono::nanoseconds(static_cast<std::int64_t>(std::trunc(std::min(nanos, limit))));
}

TimerScheduler::~TimerScheduler()
{
    for (auto &[id, timer] : m_timers)
        delete timer.data();
}

SessionScheduler::CallId TimerScheduler::schedule(std::chrono::nanoseconds delay, QObject *context,
                                                  std::function<void()> call)
{
    if (!context)
        return 0;
    const CallId id = m_nextId++;
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    // QTimer counts whole milliseconds; rounding up keeps a pass from coming early.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(std::max(delay, std::chrono::nanoseconds(0)));
    timer->setInterval(ms);
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, timer, call = std::move(call)] {
        m_timers.erase(id);
        timer->deleteLater();
        call();
    });
    m_timers.emplace(id, timer);
    timer->start();
    // Timers that died with their context are forgotten here, so the map stays small.
    if (m_timers.size() > 64) {
        for (auto it = m_timers.begin(); it != m_timers.end();)
            it = it->second.isNull() ? m_timers.erase(it) : std::next(it);
    }
    return id;
}

void TimerScheduler::cancel(CallId id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    if (QTimer *timer = it->second.data()) {
        timer->stop();
        timer->deleteLater();
    }
    m_timers.erase(it);
}

} // namespace quorvel
