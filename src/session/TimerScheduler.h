#pragma once

#include "session/SessionScheduler.h"

#include <QPointer>
#include <QTimer>

#include <unordered_map>

namespace quorvel {

// SessionScheduler on real single-shot QTimers (precise, monotonic). Each call
// gets its own timer, parented to the call's context so it dies with it.
class TimerScheduler : public SessionScheduler {
public:
    TimerScheduler() = default;
    ~TimerScheduler() override;
    TimerScheduler(const TimerScheduler &) = delete;
    TimerScheduler &operator=(const TimerScheduler &) = delete;

    CallId schedule(std::chrono::nanoseconds delay, QObject *context, std::function<void()> call) override;
    void cancel(CallId id) override;

private:
    CallId m_nextId = 1;
    std::unordered_map<CallId, QPointer<QTimer>> m_timers;
};

} // namespace quorvel
