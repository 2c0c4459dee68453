/*
 * Polls a source through the scheduler and passes its value to a sink when it reads differently
 * from the last one. Each pass books its successor before publishing, and cancelling leaves one
 * last publish queued. A sink may cancel or restart the loop while it runs, so the order of steps
 * matters.
 */
#include "session/UIPublishCoalescer.h"

#include "session/RecognitionEquality.h"

namespace quorvel {

UIPublishCoalescer::UIPublishCoalescer(std::shared_ptr<SessionScheduler> scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

UIPublishCoalescer::~UIPublishCoalescer()
{
    if (m_loop)
        m_scheduler->cancel(m_loop->nextPass);
}

void UIPublishCoalescer::run(double intervalSeconds, Source source, Sink sink)
{
    cancel();
    m_loop = Loop{++m_loopCount, SessionScheduler::fromSeconds(intervalSeconds), std::move(source), std::move(sink), 0};
    schedulePass();
}

void UIPublishCoalescer::cancel()
{
    if (m_loop) {
        m_scheduler->cancel(m_loop->nextPass);
        // The callbacks are moved out before m_loop is reset, and this call finds m_lastPublished
        // cleared, so it publishes even an unchanged value.
        m_scheduler->schedule(std::chrono::nanoseconds(0), this,
                              [this, source = std::move(m_loop->source), sink = std::move(m_loop->sink)] {
                                  publishIfChanged(source, sink);
                              });
        m_loop.reset();
    }
    m_lastPublished.reset();
}

void UIPublishCoalescer::schedulePass()
{
    const std::uint64_t number = m_loop->number;
    m_loop->nextPass = m_scheduler->schedule(m_loop->interval, this, [this, number] { pass(number); });
}

void UIPublishCoalescer::pass(std::uint64_t loopNumber)
{
    // After a restart, a pass numbered 1 does nothing to loop 2.
    if (!m_loop || m_loop->number != loopNumber)
        return;
    // Copied: the sink may cancel or restart the coalescer.
    const Source source = m_loop->source;
    const Sink sink = m_loop->sink;
    // Booked first so that a cancel from the sink drops it too; afterwards m_loop could be empty.
    schedulePass();
    publishIfChanged(source, sink);
}

void UIPublishCoalescer::publishIfChanged(const Source &source, const Sink &sink)
{
    if (!source)
        return;
    std::optional<RecognitionResult> value = source();
    if (!value)
        return; // an absence is never published
    if (m_lastPublished && sameRecognition(*m_lastPublished, *value))
        return;
    // Stored before the sink runs, so a cancel made there leaves it cleared.
    m_lastPublished = *value;
    // The sink gets its own copy: it may cancel the coalescer, which clears ours.
    if (sink)
        sink(*value);
}

} // namespace quorvel
