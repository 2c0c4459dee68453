#include "services/capture/wayland/WaylandScreenCaptureManager.h"

#include "services/capture/CaptureError.h"
#include "services/capture/ScreenCaptureManager.h"
#include "services/capture/wayland/WaylandCaptureSession.h"
#include "services/capture/wayland/WaylandOutputs.h"

#include <QtConcurrent/QtConcurrent>

namespace quorvel {

WaylandScreenCaptureManager::WaylandScreenCaptureManager(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    m_portalThread.setObjectName(QStringLiteral("WaylandScreenCast"));
}

WaylandScreenCaptureManager::~WaylandScreenCaptureManager()
{
    for (const auto &session : m_starting)
        session->stop();
    if (m_session)
        m_session->stop();
    m_starting.clear();
    m_session.reset();
    m_lastSession.reset();
    // Sessions still on the thread are destroyed there as it finishes, which
    // closes their portal sessions and PipeWire streams.
    m_portalThread.quit();
    m_portalThread.wait();
}

QFuture<Expected<std::vector<CaptureDisplay>>> WaylandScreenCaptureManager::availableDisplays()
{
    return QtConcurrent::run([name = m_options.waylandDisplay] { return WaylandOutputs::list(name); });
}

QFuture<Expected<std::shared_ptr<FrameStream>>> WaylandScreenCaptureManager::startStream(const CaptureDisplay &source,
                                                                                           bool isWindow,
                                                                                           int targetWidth,
                                                                                           bool requestPermission,
                                                                                           double fps)
{
    using Result = Expected<std::shared_ptr<FrameStream>>;
    const std::uint64_t generation = ++m_generation;
    if (isWindow) {
        return QtFuture::makeReadyFuture<Result>(
            CaptureError::streamFailed(QStringLiteral("on Wayland only whole displays can be captured")).toError());
    }
    if (targetWidth <= 0) {
        return QtFuture::makeReadyFuture<Result>(
            CaptureError::streamFailed(QStringLiteral("the output width must be positive, not %1").arg(targetWidth))
                .toError());
    }
    // The picture's own size decides the height later; the listed one catches a
    // hopeless width now.
    const QSize listed(targetWidth, ScreenCaptureManager::outputHeight(QSizeF(source.frame.size()), targetWidth));
    if (const std::optional<CaptureError> error = ScreenCaptureManager::outputSizeError(listed))
        return QtFuture::makeReadyFuture<Result>(error->toError());

    if (!m_portalThread.isRunning())
        m_portalThread.start();
    auto stream = std::make_shared<FrameStream>();
    // Deleted on the portal thread, where its portal calls and PipeWire live.
    std::shared_ptr<WaylandCaptureSession> session(
        new WaylandCaptureSession(WaylandCaptureSession::Settings{source, targetWidth,
                                                                  ScreenCaptureManager::minimumFrameInterval(fps),
                                                                  requestPermission, m_options.tokensFile},
                                  stream),
        [](WaylandCaptureSession *doomed) { doomed->deleteLater(); });
    session->moveToThread(&m_portalThread);
    QMetaObject::invokeMethod(session.get(), &WaylandCaptureSession::begin, Qt::QueuedConnection);
    m_starting.push_back(session);
    std::weak_ptr<WaylandCaptureSession> weakSession = session;

    return session->ready().then(this, [this, generation, stream, weakSession](Expected<void> ready) -> Result {
        std::shared_ptr<WaylandCaptureSession> session = weakSession.lock();
        std::erase(m_starting, session);
        if (!session || generation != m_generation) {
            if (session)
                session->stop();
            return CaptureError::streamFailed(QStringLiteral("the capture was stopped or restarted while it was starting"))
                .toError();
        }
        if (!ready)
            return Error{ready.error()};
        // The new cast runs, so the old one gives way only now: a refused or
        // failed start leaves it running.
        if (m_session)
            m_session->stop();
        m_session = session;
        m_lastSession = session;
        m_isRunning = true;
        const WaylandCaptureSession *key = session.get();
        session->setEndHandler(this, [this, key] { sessionEnded(key); });
        return stream;
    });
}

void WaylandScreenCaptureManager::stopStream()
{
    ++m_generation; // a start still under way is overtaken
    // A consent dialog still open is closed rather than left to the user.
    for (const auto &session : m_starting)
        session->stop();
    if (!m_session)
        return;
    std::shared_ptr<WaylandCaptureSession> session = std::move(m_session);
    session->stop();
    m_isRunning = false;
}

void WaylandScreenCaptureManager::sessionEnded(const WaylandCaptureSession *session)
{
    // The cast ended by itself (the consumer ended the stream, PipeWire failed, the
    // desktop closed the session): forget it as a stop would. An older one's end
    // changes nothing.
    if (m_session.get() != session)
        return;
    std::shared_ptr<WaylandCaptureSession> ended = std::move(m_session);
    ended->stop();
    m_isRunning = false;
}

std::uint64_t WaylandScreenCaptureManager::receivedFrames() const
{
    return m_lastSession ? m_lastSession->receivedFrames() : 0;
}

std::uint64_t WaylandScreenCaptureManager::offeredFrames() const
{
    return m_lastSession ? m_lastSession->offeredFrames() : 0;
}

} // namespace quorvel
