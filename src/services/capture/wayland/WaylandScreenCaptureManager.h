#pragma once

#include "services/capture/ScreenCaptureSource.h"

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <cstdint>
#include <memory>
#include <vector>

namespace quorvel {

class WaylandCaptureSession;

// The Wayland screen capture source: displays are the compositor's outputs;
// a stream is a screen cast of the desktop portal (the portal's consent dialog is
// the screen-recording permission; a refusal gives "Screen Recording permission
// is not granted.") carried by PipeWire, scaled to the requested width and paced
// to the frame rate held to 15…60. The portal's restore token is kept per display,
// so the user is asked once. Lives on the GUI thread; every portal call and the
// PipeWire set-up run on a thread of the manager's own.
//
// A start that a later start or stop overtakes fails and leaves nothing running;
// a stop also closes a consent dialog that is still open.
class WaylandScreenCaptureManager : public QObject, public ScreenCaptureSource {
    Q_OBJECT
public:
    struct Options {
        QByteArray waylandDisplay; // empty: $WAYLAND_DISPLAY
        QString tokensFile;        // where restore tokens are kept; empty: the application's settings
    };

    explicit WaylandScreenCaptureManager(Options options = {}, QObject *parent = nullptr);
    ~WaylandScreenCaptureManager() override;

    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &source, bool isWindow,
                                                                int targetWidth, bool requestPermission,
                                                                double fps) override;
    void stopStream() override;
    bool isRunning() const override { return m_isRunning; }
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override;

    // Of the running (or last) stream, for tests and the benchmark: pictures the
    // compositor sent, and frames offered to the frame stream.
    std::uint64_t receivedFrames() const;
    std::uint64_t offeredFrames() const;

private:
    void sessionEnded(const WaylandCaptureSession *session);

    Options m_options;
    QThread m_portalThread;
    std::shared_ptr<WaylandCaptureSession> m_session;               // the running stream
    std::shared_ptr<WaylandCaptureSession> m_lastSession;           // kept for the counters
    std::vector<std::shared_ptr<WaylandCaptureSession>> m_starting; // starts still in the portal or PipeWire
    std::uint64_t m_generation = 0;                                 // bumped by every start and stop
    bool m_isRunning = false;
};

} // namespace quorvel
