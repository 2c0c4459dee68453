#pragma once

#include "session/SessionScheduler.h"

#include <QObject>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Collects session log lines and hands them over in batches, at most one batch
// per period, so the log store and the views it redraws see bursts of lines as
// one change. Lives on the main thread; every call and every flush runs there.
class LogBufferService : public QObject {
    Q_OBJECT
public:
    using Flush = std::function<void(const QStringList &lines)>;

    explicit LogBufferService(std::shared_ptr<SessionScheduler> scheduler, QObject *parent = nullptr);
    // Ends the loop without a final pass: the owner stops the loop when it wants
    // the pending lines handed over.
    ~LogBufferService() override;

    // Replaces the running loop (which still makes its final pass with its own
    // flush) by a new one whose first pass comes one interval from now.
    void start(double intervalSeconds, Flush flush);
    // Adds a line after every pending one.
    void append(const QString &line);
    // Cancels the loop. Its final pass follows on a later turn of the event loop,
    // not inside this call: it takes whatever is pending then and gives it to the
    // loop's flush. Does nothing when no loop runs.
    void stop();

    bool isRunning() const { return m_loop.has_value(); }
    const QStringList &pending() const { return m_pending; }

private:
    struct Loop {
        std::uint64_t number = 0;
        std::chrono::nanoseconds interval{0};
        Flush flush;
        SessionScheduler::CallId nextPass = 0;
    };

    void schedulePass();
    void pass(std::uint64_t loopNumber);
    void takeAndFlush(const Flush &flush);

    std::shared_ptr<SessionScheduler> m_scheduler;
    QStringList m_pending;
    std::optional<Loop> m_loop;
    std::uint64_t m_loopCount = 0;
};

} // namespace quorvel
