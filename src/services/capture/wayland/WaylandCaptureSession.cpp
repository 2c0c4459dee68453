#include "services/capture/wayland/WaylandCaptureSession.h"

#include "services/capture/CaptureError.h"
#include "services/capture/wayland/PipeWireVideoStream.h"
#include "services/capture/wayland/PortalRestoreTokens.h"
#include "services/capture/wayland/PortalScreenCast.h"

#include <QMetaObject>

#include <fcntl.h>

namespace quorvel {

WaylandCaptureSession::WaylandCaptureSession(Settings settings, std::weak_ptr<FrameStream> frames)
    : m_settings(std::move(settings)), m_frames(std::move(frames))
{
    m_ready.start();
}

WaylandCaptureSession::~WaylandCaptureSession()
{
    teardown();
    finishStart(Error{CaptureError::streamFailed(QStringLiteral("the capture was stopped")).description()});
}

void WaylandCaptureSession::begin()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_stopRequested)
            return;
    }
    const PortalRestoreTokens tokens(m_settings.tokensFile);
    const std::optional<QString> token = tokens.token(m_settings.source.name);
    // Without a token the portal would ask; a caller that may not ask stops here.
    if (!token && !m_settings.requestPermission) {
        finishStart(Error{CaptureError::notAuthorized().description()});
        return;
    }
    m_portal = new PortalScreenCast(this);
    m_portal->setClosedHandler([this] { portalClosed(); });
    m_portal->open(token.value_or(QString()), [this](PortalScreenCast::Result result) {
        if (const auto *error = std::get_if<CaptureError>(&result)) {
            finishStart(Error{error->description()});
            return;
        }
        granted(std::get<PortalScreenCastGrant>(result));
    });
}

void WaylandCaptureSession::granted(const PortalScreenCastGrant &grant)
{
    // The portal hands out a new token with every start and the old one is spent.
    // It is kept under the display asked for, unless the user picked another
    // monitor in the portal's dialog: then that display asks again next time.
    const CaptureDisplay &source = m_settings.source;
    const bool sameMonitor = grant.area.isEmpty() || source.frame.isEmpty() || grant.area == source.frame;
    PortalRestoreTokens(m_settings.tokensFile).setToken(source.name, sameMonitor ? grant.restoreToken : QString());

    const int fd = fcntl(grant.remote.fileDescriptor(), F_DUPFD_CLOEXEC, 3);
    auto stream = PipeWireVideoStream::connect(
        fd, grant.nodeId, PipeWireVideoStream::Settings{m_settings.targetWidth, m_settings.frameInterval}, m_frames);
    if (!stream) {
        finishStart(Error{stream.error()});
        return;
    }
    std::shared_ptr<PipeWireVideoStream> pipeWire = std::move(*stream);
    {
        std::lock_guard lock(m_mutex);
        m_pipeWire = pipeWire;
    }
    pipeWire->setEndHandler(this, [this] {
        // PipeWire has finished the frame stream (with its failure, or because
        // the consumer ended it): only the portal session is left to close.
        teardown();
        m_ended.end();
    });
    pipeWire->ready().then(this, [this](const Expected<void> &ready) { finishStart(ready); });
}

void WaylandCaptureSession::finishStart(Expected<void> result)
{
    if (m_readyResolved)
        return;
    m_readyResolved = true;
    const bool failed = !result.hasValue();
    m_ready.addResult(std::move(result));
    m_ready.finish();
    if (failed) {
        teardown();
        m_ended.end();
    }
}

void WaylandCaptureSession::portalClosed()
{
    const CaptureError error = CaptureError::streamFailed(QStringLiteral("the desktop ended the screen cast"));
    if (auto frames = m_frames.lock())
        frames->finish(error);
    finishStart(Error{error.description()});
    teardown();
    m_ended.end();
}

void WaylandCaptureSession::teardown()
{
    {
        // PipeWire's callbacks never take this lock, so stopping under it is safe;
        // the counters then move over without a moment of zero.
        std::lock_guard lock(m_mutex);
        if (m_pipeWire) {
            m_pipeWire->stop();
            m_receivedBefore = m_pipeWire->stats().received;
            m_offeredBefore = m_pipeWire->stats().offered;
            m_pipeWire.reset();
        }
    }
    if (m_portal)
        m_portal->close();
}

void WaylandCaptureSession::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    m_ended.cancel();
    if (auto frames = m_frames.lock())
        frames->finish();
    QMetaObject::invokeMethod(
        this,
        [this] {
            finishStart(Error{CaptureError::streamFailed(QStringLiteral("the capture was stopped")).description()});
            teardown();
            m_ended.end();
        },
        Qt::QueuedConnection);
}

std::uint64_t WaylandCaptureSession::receivedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_pipeWire ? m_pipeWire->stats().received : m_receivedBefore;
}

std::uint64_t WaylandCaptureSession::offeredFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_pipeWire ? m_pipeWire->stats().offered : m_offeredBefore;
}

} // namespace quorvel
