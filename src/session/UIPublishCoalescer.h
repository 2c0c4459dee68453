#pragma once

#include "recognition/types/RecognitionResult.h"
#include "session/SessionScheduler.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// Copies the newest recognition result to the shown one at a fixed period, and
// only when it reads differently from the one it published last, so the views
// redraw at most once a period and never for an unchanged table. Lives on the
// main thread; the source and the sink are called there, in one pass.
class UIPublishCoalescer : public QObject {
    Q_OBJECT
public:
    using Source = std::function<std::optional<RecognitionResult>()>;
    using Sink = std::function<void(const RecognitionResult &)>;

    explicit UIPublishCoalescer(std::shared_ptr<SessionScheduler> scheduler, QObject *parent = nullptr);
    ~UIPublishCoalescer() override;

    // Cancels first (see cancel), then starts a loop whose first pass comes one
    // interval from now; the interval is fixed for that loop.
    void run(double intervalSeconds, Source source, Sink sink);
    // Cancels the loop and forgets the last published value, so the next loop
    // publishes the first value it finds. The cancelled loop makes one final pass
    // on a later turn of the event loop with its own source and sink.
    void cancel();

    bool isRunning() const { return m_loop.has_value(); }
    const std::optional<RecognitionResult> &lastPublished() const { return m_lastPublished; }

private:
    struct Loop {
        std::uint64_t number = 0;
        std::chrono::nanoseconds interval{0};
        Source source;
        Sink sink;
        SessionScheduler::CallId nextPass = 0;
    };

    void schedulePass();
    void pass(std::uint64_t loopNumber);
    void publishIfChanged(const Source &source, const Sink &sink);

    std::shared_ptr<SessionScheduler> m_scheduler;
    std::optional<Loop> m_loop;
    std::optional<RecognitionResult> m_lastPublished;
    std::uint64_t m_loopCount = 0;
};

} // namespace quorvel
