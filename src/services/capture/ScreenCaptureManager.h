#pragma once

#include "services/capture/CaptureError.h"
#include "services/capture/ScreenCaptureSource.h"

#include <QByteArray>
#include <QObject>
#include <QSize>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class X11GrabSession;

// The X11 screen capture source. Each stream runs its own grab thread with its
// own X connection and a shared-memory segment; frames are scaled to the
// requested width (height from the source's aspect ratio) and paced to the frame
// rate held to 15…60. Lives on the main thread.
//
// Starts are asynchronous (opening the display is the permission check); a
// start that a later start or stop overtakes fails and leaves nothing running.
// A start grabs the display's rectangle as the X server tells it then, not as
// it was listed.
class ScreenCaptureManager : public QObject, public ScreenCaptureSource {
    Q_OBJECT
public:
    // `displayName` empty means $DISPLAY.
    explicit ScreenCaptureManager(QByteArray displayName = QByteArray(), QObject *parent = nullptr);
    ~ScreenCaptureManager() override;

    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &source, bool isWindow,
                                                                int targetWidth, bool requestPermission,
                                                                double fps) override;
    void stopStream() override;
    bool isRunning() const override { return m_isRunning; }
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override;

    // The same list, synchronously, on the calling thread.
    static Expected<std::vector<CaptureDisplay>> listDisplays(const QByteArray &displayName);

    // Why frames of `size` cannot be made (no pixels, or more than 64 Mpx), if so.
    static std::optional<CaptureError> outputSizeError(const QSize &size);

    // The shortest time between two frames: 1/60 s above 60 fps, else
    // 1 / max(fps, 15) s; a rate that is not a number gives 1/15 s.
    static std::chrono::nanoseconds minimumFrameInterval(double fps);
    // The output height for a source of `frameSize` at `targetWidth`: the width
    // over the aspect ratio (at least 0.1; a height of 1 or less counts as 1),
    // rounded half away from zero.
    static int outputHeight(const QSizeF &frameSize, int targetWidth);

    // Frames grabbed by the running (or last) stream; for tests and diagnostics.
    std::uint64_t grabbedFrames() const;

private:
    void sessionEnded(const X11GrabSession *session);

    QByteArray m_displayName;
    std::shared_ptr<X11GrabSession> m_session;                // the running stream
    std::shared_ptr<X11GrabSession> m_lastSession;            // kept for grabbedFrames()
    std::vector<std::shared_ptr<X11GrabSession>> m_starting;  // starts still opening the display
    std::uint64_t m_generation = 0;                           // bumped by every start and stop
    bool m_isRunning = false;
};

} // namespace quorvel
