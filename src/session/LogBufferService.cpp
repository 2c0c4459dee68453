#include "session/LogBufferService.h"

#include <iterator>

namespace quorvel {

LogBufferService::LogBufferService(std::shared_ptr<SessionScheduler> scheduler, QObject *parent)
    : QObject(parent), m_scheduler(std::move(scheduler))
{
}

LogBufferService::~LogBufferService()
{
    if (m_loop)
        m_scheduler->cancel(m_loop->nextPass);
}

void LogBufferService::start(double intervalSeconds, Flush flush)
{
    stop();
    m_loop = Loop{++m_loopCount, SessionScheduler::fromSeconds(intervalSeconds), std::move(flush), 0};
    schedulePass();
}

void LogBufferService::append(const QString &line)
{
    m_pending.append(line);
}

void LogBufferService::stop()
{
    if (!m_loop)
        return;
    m_scheduler->cancel(m_loop->nextPass);
    // The cancelled loop's last pass: the lines pending by then go to the flush it
    // was started with, and the owner may swap its handler in the same step.
    m_scheduler->schedule(std::chrono::nanoseconds(0), this,
                          [this, flush = std::move(m_loop->flush)] { takeAndFlush(flush); });
    m_loop.reset();
}

void LogBufferService::schedulePass()
{
    const std::uint64_t number = m_loop->number;
    m_loop->nextPass = m_scheduler->schedule(m_loop->interval, this, [this, number] { pass(number); });
}

void LogBufferService::pass(std::uint64_t loopNumber)
{
    if (!m_loop || m_loop->number != loopNumber)
        return;
    // Copied: the flush may stop or restart the buffer.
    const Flush flush = m_loop->flush;
    schedulePass();
    takeAndFlush(flush);
}

void LogBufferService::takeAndFlush(const Flush &flush)
{
    if (m_pending.isEmpty())
        return;
    QStringList batch(std::make_move_iterator(m_pending.begin()), std::make_move_iterator(m_pending.end()));
    m_pending.clear(); // keeps its capacity for the next lines
    if (flush)
        flush(batch);
}

} // namespace quorvel
