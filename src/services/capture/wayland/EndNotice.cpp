/*
 * Keeps one handler behind a mutex and lets two one-way flags, ended and cancelled, decide whether
 * it is stored, posted or dropped, so setHandler(), cancel() and end() may come in any order.
 */
#include "services/capture/wayland/EndNotice.h"

#include <QMetaObject>

namespace quorvel {

void EndNotice::setHandler(QObject *context, std::function<void()> onEnded)
{
    std::lock_guard lock(m_mutex);
    if (m_cancelled)
        return;
    if (m_ended) {
        QMetaObject::invokeMethod(context, std::move(onEnded), Qt::QueuedConnection);
        return;
    }
    m_context = context;
    m_onEnded = std::move(onEnded);
}

void EndNotice::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    m_context = nullptr;
    m_onEnded = nullptr;
}

bool EndNotice::end()
{
    std::lock_guard lock(m_mutex);
    if (m_ended)
        return false;
    m_ended = true;
    // Queued even on the context's own thread, so the handler cannot run while this lock is held.
    if (m_context && m_onEnded)
        QMetaObject::invokeMethod(m_context, std::move(m_onEnded), Qt::QueuedConnection);
    m_context = nullptr;
    m_onEnded = nullptr;
    return true;
}

bool EndNotice::hasEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

} // namespace quorvel
