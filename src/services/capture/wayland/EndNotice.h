#pragma once

#include <QObject>

#include <functional>
#include <mutex>

namespace quorvel {

// Tells the owner of a stream, once, that it has ended: the handler runs queued
// on its context's thread, whichever thread ends the stream. Thread-safe.
class EndNotice {
public:
    // `onEnded` runs queued on `context` once end() is called; at once (queued)
    // when it has been. Ignored after cancel().
    void setHandler(QObject *context, std::function<void()> onEnded);
    // Forgets the handler for good: the owner stops the stream itself.
    void cancel();
    // Marks the end and posts the handler. False when it had ended before.
    bool end();
    bool hasEnded() const;

private:
    mutable std::mutex m_mutex;
    bool m_ended = false;
    bool m_cancelled = false;
    QObject *m_context = nullptr;
    std::function<void()> m_onEnded;
};

} // namespace quorvel
