/*
 * Turns a start request into one running grab session and keeps track of which session is current.
 * A start checks the output size, makes a frame stream and a session whose own thread opens the
 * display, and parks the session in m_starting; the continuation of the session's ready future
 * then promotes it to m_session or reports why it cannot. m_generation tells that continuation
 * whether a later start or stop overtook it. A session that ends by itself comes back through
 * sessionEnded, which resets the same state as stopStream. Nothing here is locked, so calls and
 * continuations have to share this object's thread.
 */
#include "services/capture/ScreenCaptureManager.h"

#include "services/capture/CaptureError.h"
#include "services/capture/X11Connection.h"
#include "services/capture/X11GrabSession.h"

#include <QtConcurrent/QtConcurrent>

#include <algorithm>
#include <cmath>

namespace quorvel {

ScreenCaptureManager::ScreenCaptureManager(QByteArray displayName, QObject *parent)
    : QObject(parent), m_displayName(std::move(displayName))
{
}

ScreenCaptureManager::~ScreenCaptureManager()
{
    // stop() joins the grab thread, so destruction can wait for a display that is still being
    // opened.
    for (const auto &session : m_starting)
        session->stop();
    if (m_session)
        m_session->stop();
}

std::chrono::nanoseconds ScreenCaptureManager::minimumFrameInterval(double fps)
{
    using namespace std::chrono;
    double rate = 15;
    // The preset 15 stays for slower rates and for NaN, since both comparisons are then false. 30
    // fps gives 33,333,333 ns and 5 fps gives 66,666,666 ns, the cast cutting off the fraction.
    if (fps > 60)
        rate = 60;
    else if (fps > 15) // false for NaN
        rate = fps;
    return duration_cast<nanoseconds>(duration<double>(1.0 / rate));
}

int ScreenCaptureManager::outputHeight(const QSizeF &frameSize, int targetWidth)
{
    // 1920 × 1080 at a width of 1280 has the aspect 1.78 and gives 720. Counting a height of 0 as
    // 1 avoids a division by zero.
    const double aspect = frameSize.width() / std::max(frameSize.height(), 1.0);
    // The floor limits the height to ten times the width: a 100 × 5000 source has the aspect 0.02,
    // is held to 0.1, and at a width of 640 gives 6400.
    const double held = std::isnan(aspect) ? 0.1 : std::max(0.1, aspect);
    return int(std::lround(double(targetWidth) / held));
}

std::optional<CaptureError> ScreenCaptureManager::outputSizeError(const QSize &size)
{
    // Multiplied in 64 bits because the product of two ints can overflow. The limit is 67,108,864
    // pixels, so 8192 × 8192 just passes.
    if (size.width() > 0 && size.height() > 0 && qint64(size.width()) * size.height() <= qint64(1) << 26)
        return std::nullopt;
    return CaptureError::streamFailed(
        QStringLiteral("an output of %1 × %2 pixels is not possible").arg(size.width()).arg(size.height()));
}

Expected<std::vector<CaptureDisplay>> ScreenCaptureManager::listDisplays(const QByteArray &displayName)
{
    auto connection = X11Connection::open(displayName);
    if (!connection)
        return Error{connection.error()};
    return (*connection)->monitors();
}

QFuture<Expected<std::vector<CaptureDisplay>>> ScreenCaptureManager::availableDisplays()
{
    // Opening a display can wait on the network; keep it off the caller's thread.
    return QtConcurrent::run([name = m_displayName] { return listDisplays(name); });
}

QFuture<Expected<std::shared_ptr<FrameStream>>> ScreenCaptureManager::startStream(const CaptureDisplay &source,
                                                                                    bool isWindow, int targetWidth,
                                                                                    bool requestPermission, double fps)
{
    // X11 has no permission prompt, so requestPermission changes nothing: the
    // display either opens or it does not.
    Q_UNUSED(requestPermission);
    using Result = Expected<std::shared_ptr<FrameStream>>;
    // Taken before the size checks, so even a start refused below overtakes one that is still
    // opening its display.
    const std::uint64_t generation = ++m_generation;

    if (targetWidth <= 0) {
        return QtFuture::makeReadyFuture<Result>(
            CaptureError::streamFailed(QStringLiteral("the output width must be positive, not %1").arg(targetWidth))
                .toError());
    }
    const int height = outputHeight(QSizeF(source.frame.size()), targetWidth);
    if (const std::optional<CaptureError> error = outputSizeError(QSize(targetWidth, height)))
        return QtFuture::makeReadyFuture<Result>(error->toError());

    // The session gets only a weak reference. The continuation's capture keeps the stream alive
    // until the result is delivered; once the last holder drops it, the grab thread finds it gone
    // and ends.
    auto stream = std::make_shared<FrameStream>();
    auto session = std::make_shared<X11GrabSession>(
        X11GrabSession::Settings{m_displayName, source, isWindow, QSize(targetWidth, height), minimumFrameInterval(fps)},
        stream);
    // This is the owning reference while the display opens. A strong capture in the continuation
    // would sit in the session's own future and make the session keep itself alive.
    m_starting.push_back(session);
    std::weak_ptr<X11GrabSession> weakSession = session;

    return session->ready().then(this, [this, generation, stream, weakSession](Expected<void> ready) -> Result {
        std::shared_ptr<X11GrabSession> session = weakSession.lock();
        // The local reference keeps the session alive while its entry is removed.
        std::erase(m_starting, session);
        if (!ready)
            return Error{ready.error()};
        // If start A took generation 1 and start B took 2, A finds 1 != 2 when it becomes ready,
        // stops its own session and fails, while B goes on.
        if (!session || generation != m_generation) {
            if (session)
                session->stop();
            return CaptureError::streamFailed(QStringLiteral("the capture was stopped or restarted while it was starting"))
                .toError();
        }
        // The display answered, so the running stream gives way only now: a start
        // that cannot open the display leaves it running.
        if (m_session)
            m_session->stop();
        m_session = session;
        m_lastSession = session;
        m_isRunning = true;
        // Used only as an identity to compare with m_session, never dereferenced. A shared pointer
        // held by the session's own handler would be a reference cycle.
        const X11GrabSession *key = session.get();
        session->setEndHandler(this, [this, key] { sessionEnded(key); });
        return stream;
    });
}

void ScreenCaptureManager::stopStream()
{
    ++m_generation; // a start still opening the display is overtaken
    if (!m_session)
        return;
    // m_lastSession still holds the session, so its frame count stays readable. An end notice
    // already queued finds m_session changed and is ignored by sessionEnded.
    std::shared_ptr<X11GrabSession> session = std::move(m_session);
    session->stop();
    m_isRunning = false;
}

void ScreenCaptureManager::sessionEnded(const X11GrabSession *session)
{
    // The grab thread ended by itself (the consumer ended the stream, or X
    // failed): forget it as a stop would. An older session's end changes nothing.
    if (m_session.get() != session)
        return;
    // stop() joins the thread and finishes the stream; an error the thread has already recorded
    // there is kept, because the first finish() wins.
    std::shared_ptr<X11GrabSession> ended = std::move(m_session);
    ended->stop();
    m_isRunning = false;
}

std::uint64_t ScreenCaptureManager::grabbedFrames() const
{
    return m_lastSession ? m_lastSession->grabbedFrames() : 0;
}

} // namespace quorvel
