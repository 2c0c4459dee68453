#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureDisplay.h"

#include <QByteArray>

#include <vector>

namespace quorvel {

// The outputs (monitors) of a Wayland compositor, for the display picker: each
// with its connector name ("HDMI-A-1"), its rectangle in the compositor's layout
// (logical pixels) and the compositor's global name as its id, which stays the
// same while the output stays plugged in. Blocks while it asks the compositor, so
// callers run it off the GUI thread.
class WaylandOutputs {
public:
    // `displayName` empty means $WAYLAND_DISPLAY ("wayland-0" when unset).
    static Expected<std::vector<CaptureDisplay>> list(const QByteArray &displayName);
};

} // namespace quorvel
