#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureDisplay.h"
#include "services/capture/FrameStream.h"

#include <QByteArray>
#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QSize>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace quorvel {

// One capture stream's grab thread: it opens its own X connection, grabs the
// source through shared memory at a steady pace and offers each scaled frame to
// the frame stream, until it is stopped, the consumer ends the stream, or X fails
// (then the stream finishes with the failure).
class X11GrabSession {
public:
    struct Settings {
        QByteArray displayName;
        CaptureDisplay source;
        bool isWindow = false;
        QSize outputSize;
        std::chrono::nanoseconds frameInterval{};
    };

    X11GrabSession(Settings settings, std::weak_ptr<FrameStream> stream);
    // Stops and joins the thread.
    ~X11GrabSession();
    X11GrabSession(const X11GrabSession &) = delete;
    X11GrabSession &operator=(const X11GrabSession &) = delete;

    // Finishes once the connection and the shared segment are ready (the thread
    // then grabs), or with the reason they are not (the thread has ended).
    QFuture<Expected<void>> ready() { return m_ready.future(); }

    // Asks the thread to stop and waits for it; the frame stream is finished.
    void stop();
    // `onEnded` runs queued on `context` once the thread has ended on its own or
    // was stopped; at once (queued) when it already has. Cleared by stop().
    void setEndHandler(QObject *context, std::function<void()> onEnded);
    bool hasEnded() const;
    std::uint64_t grabbedFrames() const { return m_grabbed.load(); }

private:
    void run();
    void markEnded();

    Settings m_settings;
    std::weak_ptr<FrameStream> m_stream;
    QPromise<Expected<void>> m_ready;
    std::atomic<std::uint64_t> m_grabbed{0};

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopRequested = false;
    bool m_ended = false;
    QObject *m_endContext = nullptr;
    std::function<void()> m_onEnded;

    std::thread m_thread; // last: starts after every other member exists
};

} // namespace quorvel
