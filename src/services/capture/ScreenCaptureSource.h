#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureDisplay.h"
#include "services/capture/FrameStream.h"

#include <QFuture>

#include <memory>
#include <vector>

namespace quorvel {

// What the capture service needs from a screen capture back-end: the displays,
// and a frame stream that starts and stops. ScreenCaptureManager is the X11 one;
// tests drive the service with their own.
class ScreenCaptureSource {
public:
    virtual ~ScreenCaptureSource() = default;

    // Starts capturing `source` (a display, or a window when `isWindow`) at
    // `targetWidth` pixels wide and at most `fps` frames a second; a running
    // stream is stopped first, so its frame stream ends. Called on the main
    // thread; the future finishes there. Errors are CaptureError descriptions.
    virtual QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &source, bool isWindow,
                                                                        int targetWidth, bool requestPermission,
                                                                        double fps) = 0;
    // Stops the running stream and ends its frame stream; does nothing when idle.
    virtual void stopStream() = 0;
    virtual bool isRunning() const = 0;
    // The displays that can be captured, in the platform's order.
    virtual QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() = 0;
};

} // namespace quorvel
