#pragma once

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace quorvel {

// Deferred calls on the main thread for the session's loops and its debounced
// engine rebuild. The loops never sleep on a thread of their own: each pass is a
// call scheduled here, so a test can hand in a scheduler whose clock it moves by
// hand, and the real one is a single-shot QTimer per call.
class SessionScheduler {
public:
    using CallId = std::uint64_t; // 0 is never a call

    virtual ~SessionScheduler() = default;

    // Calls `call` once on the main thread after `delay` (0 = on a later turn of
    // the event loop, never inside this call). Nothing happens when `context` is
    // destroyed first or the call is cancelled.
    virtual CallId schedule(std::chrono::nanoseconds delay, QObject *context, std::function<void()> call) = 0;
    // Drops a call that has not run yet; an id that ran, was cancelled or is 0 is ignored.
    virtual void cancel(CallId id) = 0;

    // The scheduler that uses real QTimers on the monotonic clock.
    static std::shared_ptr<SessionScheduler> makeTimerScheduler();

    // A delay given in seconds, as the settings hold them, in whole nanoseconds
    // (truncated); negative and non-finite delays count as 0.
    static std::chrono::nanoseconds fromSeconds(double seconds);
};

} // namespace quorvel
