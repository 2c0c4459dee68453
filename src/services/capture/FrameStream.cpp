#include "services/capture/FrameStream.h"

#include <QMetaObject>

namespace quorvel {

bool FrameStream::offer(QImage frame)
{
    std::lock_guard lock(m_mutex);
    if (m_finished || m_ended)
        return false;
    ++m_stats.offered;
    const bool wasEmpty = !m_unread.has_value();
    if (!wasEmpty)
        ++m_stats.replaced;
    m_unread = std::move(frame);
    m_changed.notify_all();
    // A notice is already on its way while the mailbox is full: the consumer will
    // find the newer frame when it handles that one.
    if (wasEmpty)
        notifyLocked();
    return true;
}

void FrameStream::finish(std::optional<CaptureError> error)
{
    std::lock_guard lock(m_mutex);
    if (m_finished || m_ended)
        return;
    m_finished = true;
    m_error = std::move(error);
    m_changed.notify_all();
    notifyLocked();
}

void FrameStream::setConsumer(QObject *context, std::function<void()> onEvent)
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return;
    m_context = context;
    m_onEvent = std::move(onEvent);
}

std::optional<QImage> FrameStream::take()
{
    std::lock_guard lock(m_mutex);
    if (!m_unread)
        return std::nullopt;
    std::optional<QImage> frame = std::move(m_unread);
    m_unread.reset();
    ++m_stats.taken;
    return frame;
}

std::optional<QImage> FrameStream::waitNext(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, timeout, [this] { return m_unread.has_value() || m_finished || m_ended; });
    if (!m_unread)
        return std::nullopt;
    std::optional<QImage> frame = std::move(m_unread);
    m_unread.reset();
    ++m_stats.taken;
    return frame;
}

void FrameStream::end()
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_unread.reset();
    m_context = nullptr;
    m_onEvent = nullptr;
    m_changed.notify_all();
}

bool FrameStream::isOver() const
{
    std::lock_guard lock(m_mutex);
    return m_finished || m_ended;
}

bool FrameStream::isEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

std::optional<CaptureError> FrameStream::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

bool FrameStream::hasUnreadFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_unread.has_value();
}

FrameStream::Stats FrameStream::stats() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

void FrameStream::notifyLocked()
{
    // Posting under the lock keeps end() a barrier: once it has returned, no new
    // notice can be posted, and one posted earlier to a context that is gone is
    // discarded by Qt.
    if (m_context && m_onEvent)
        QMetaObject::invokeMethod(m_context, m_onEvent, Qt::QueuedConnection);
}

} // namespace quorvel
