#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureDisplay.h"
#include "services/capture/FrameStream.h"
#include "services/capture/wayland/EndNotice.h"

#include <QFuture>
#include <QObject>
#include <QPromise>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace quorvel {

class PipeWireVideoStream;
class PortalScreenCast;
struct PortalScreenCastGrant;

// One Wayland capture stream: the portal's consent and session for one monitor,
// then the PipeWire stream of what it granted, until it is stopped, the consumer
// ends the frame stream, PipeWire fails or the portal closes the session (the
// last two finish the frame stream with "Stream failed: …").
//
// The object lives on its manager's portal thread, which runs every portal call
// and PipeWire set-up; ready(), stop(), the end handler and the counters may be
// used from any thread.
class WaylandCaptureSession : public QObject {
    Q_OBJECT
public:
    struct Settings {
        CaptureDisplay source;
        int targetWidth = 0;
        std::chrono::nanoseconds frameInterval{};
        bool requestPermission = true;
        QString tokensFile; // where the restore tokens are kept; empty: the application's settings
    };

    WaylandCaptureSession(Settings settings, std::weak_ptr<FrameStream> frames);
    // On the portal thread: closes the portal session and stops PipeWire.
    ~WaylandCaptureSession() override;

    // Starts the conversation; call it on the session's thread (queued).
    void begin();
    // Finishes once pictures arrive, or with the reason they do not (a refusal
    // gives the notAuthorized description); the session has then ended.
    QFuture<Expected<void>> ready() { return m_ready.future(); }
    // Finishes the frame stream at once; the portal session and PipeWire are
    // closed on the session's thread.
    void stop();
    // `onEnded` runs queued on `context` once the session has ended on its own;
    // at once (queued) when it already has. Cleared by stop().
    void setEndHandler(QObject *context, std::function<void()> onEnded)
    {
        m_ended.setHandler(context, std::move(onEnded));
    }
    bool hasEnded() const { return m_ended.hasEnded(); }
    // Pictures PipeWire delivered, and frames offered to the frame stream.
    std::uint64_t receivedFrames() const;
    std::uint64_t offeredFrames() const;

private:
    void granted(const PortalScreenCastGrant &grant);
    void finishStart(Expected<void> result);
    void portalClosed();
    void teardown();

    Settings m_settings;
    std::weak_ptr<FrameStream> m_frames;
    QPromise<Expected<void>> m_ready;
    bool m_readyResolved = false; // the session's thread only
    PortalScreenCast *m_portal = nullptr;

    mutable std::mutex m_mutex;
    std::shared_ptr<PipeWireVideoStream> m_pipeWire;
    std::uint64_t m_receivedBefore = 0; // the counts of a stream that is gone
    std::uint64_t m_offeredBefore = 0;
    bool m_stopRequested = false;
    EndNotice m_ended;
};

} // namespace quorvel
