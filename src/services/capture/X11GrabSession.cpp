/*
 * Runs one grab thread from construction until it is joined. The thread opens its connection,
 * settles the area, builds the grabber and reports once through m_ready, then repeats waiting,
 * grabbing and offering. m_mutex guards the stop and end flags and the end handler, which the
 * owner and the thread share; connection and grabber stay local to the thread. stop() and the
 * destructor raise the flag, wake the thread and join it, while markEnded() tells the owner of an
 * end it did not ask for.
 */
#include "services/capture/X11GrabSession.h"

#include "services/capture/CaptureError.h"
#include "services/capture/ScreenCaptureManager.h"
#include "services/capture/X11Connection.h"
#include "services/capture/X11ShmGrabber.h"

#include <QMetaObject>

#include <xcb/xcb.h>

namespace quorvel {

X11GrabSession::X11GrabSession(Settings settings, std::weak_ptr<FrameStream> stream)
    : m_settings(std::move(settings)), m_stream(std::move(stream))
{
    // The promise is started before the thread exists, since run() may report a result at once.
    m_ready.start();
    m_thread = std::thread([this] { run(); });
}

X11GrabSession::~X11GrabSession()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
        m_endContext = nullptr;
        m_onEnded = nullptr;
    }
    m_wake.notify_all();
    if (!m_thread.joinable())
        return;
    // Owners live on the main thread, so this is never the grab thread itself;
    // should it be, detaching beats a deadlock.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

void X11GrabSession::stop()
{
    {
        std::lock_guard lock(m_mutex);
        // Set under the lock so that the thread cannot miss it between testing the flag and going
        // to sleep. Clearing the handler in the same step keeps markEnded() from posting to a
        // context that may soon be gone.
        m_stopRequested = true;
        m_endContext = nullptr;
        m_onEnded = nullptr;
    }
    m_wake.notify_all();
    // After an earlier stop() the thread is no longer joinable, so a repeated call skips the join.
    // A thread cannot join itself.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    // Done after the join, so that a failure met by the last grab is recorded first and is not
    // replaced by a plain finish.
    if (auto stream = m_stream.lock())
        stream->finish();
}

void X11GrabSession::setEndHandler(QObject *context, std::function<void()> onEnded)
{
    std::lock_guard lock(m_mutex);
    if (m_stopRequested)
        return;
    // The thread may end between reporting ready and this call, and markEnded() then had no
    // handler to post. As both run under m_mutex, one of them posts the notice, not both.
    if (m_ended) {
        QMetaObject::invokeMethod(context, std::move(onEnded), Qt::QueuedConnection);
        return;
    }
    m_endContext = context;
    m_onEnded = std::move(onEnded);
}

bool X11GrabSession::hasEnded() const
{
    std::lock_guard lock(m_mutex);
    return m_ended;
}

void X11GrabSession::markEnded()
{
    std::lock_guard lock(m_mutex);
    m_ended = true;
    if (m_endContext && m_onEnded)
        QMetaObject::invokeMethod(m_endContext, std::move(m_onEnded), Qt::QueuedConnection);
    m_endContext = nullptr;
    m_onEnded = nullptr;
}

void X11GrabSession::run()
{
    auto connection = X11Connection::open(m_settings.displayName);
    if (!connection) {
        // Precedes the result on each failing path, so whoever learns of the failure already finds
        // hasEnded() true.
        markEnded();
        m_ready.addResult(Expected<void>(Error{connection.error()}));
        m_ready.finish();
        return;
    }
    // Coordinates are relative to the drawable: an 800 × 600 window at (300, 200) is grabbed from
    // (0, 0), whereas a display is a rectangle within the root window.
    QRect area = m_settings.isWindow ? QRect(QPoint(0, 0), m_settings.source.frame.size()) : m_settings.source.frame;
    QSize outputSize = m_settings.outputSize;
    if (!m_settings.isWindow) {
        // The display as it is now: a monitor may have changed size or place
        // since the list of displays was read.
        if (const auto monitors = (*connection)->monitors()) {
            for (const CaptureDisplay &display : *monitors) {
                if (display.id == m_settings.source.id && !display.frame.isEmpty()) {
                    area = display.frame;
                    // The width is kept and the height follows the new shape: at a width of 1280,
                    // a display that went from 1920 × 1080 to 1280 × 1024 changes the output from
                    // 720 to 1024 lines. If the id is not found, the listed rectangle stays in
                    // use.
                    outputSize.setHeight(ScreenCaptureManager::outputHeight(QSizeF(area.size()), outputSize.width()));
                    break;
                }
            }
        }
    }
    // Checked again because the height may just have changed.
    if (const std::optional<CaptureError> error = ScreenCaptureManager::outputSizeError(outputSize)) {
        markEnded();
        m_ready.addResult(Expected<void>(error->toError()));
        m_ready.finish();
        return;
    }
    const std::uint32_t drawable = m_settings.isWindow ? m_settings.source.id : (*connection)->screen()->root;
    auto grabber = X11ShmGrabber::create(**connection, drawable, area);
    if (!grabber) {
        markEnded();
        m_ready.addResult(Expected<void>(CaptureError::streamFailed(grabber.error()).toError()));
        m_ready.finish();
        return;
    }
    m_ready.addResult(Expected<void>());
    m_ready.finish();

    using Clock = std::chrono::steady_clock;
    auto next = Clock::now();
    while (true) {
        {
            std::unique_lock lock(m_mutex);
            // The flag is tested before sleeping, so a stop during the setup ends the loop before
            // the first grab. A spurious wake-up does not shorten the interval.
            m_wake.wait_until(lock, next, [this] { return m_stopRequested; });
            if (m_stopRequested)
                break;
        }
        // With a 33 ms interval, a 10 ms grab leaves 23 ms to wait, and a 50 ms grab leaves none.
        const auto began = Clock::now();
        // Held for one round only, so the waiting thread does not keep alive a stream that its
        // consumer has dropped.
        std::shared_ptr<FrameStream> stream = m_stream.lock();
        if (!stream || stream->isOver())
            break;
        Expected<QImage> frame = (*grabber)->grab(outputSize);
        if (!frame) {
            stream->finish(CaptureError::streamFailed(frame.error()));
            break;
        }
        ++m_grabbed;
        if (!stream->offer(std::move(*frame)))
            break;
        // Paced from the start of this grab; a late grab starts the next one at
        // once instead of trying to catch up with a burst.
        next = std::max(began + m_settings.frameInterval, Clock::now());
    }
    // The grabber goes first, because its destructor uses the connection to detach the segment.
    grabber->reset();
    connection->reset();
    markEnded();
}

} // namespace quorvel
