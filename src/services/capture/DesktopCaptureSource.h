#pragma once

#include "services/capture/ScreenCaptureSource.h"

#include <QDBusConnection>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

class ScreenCaptureManager;
class WaylandScreenCaptureManager;

// The screen capture source of the desktop Quorvel runs on: in a Wayland session
// whose desktop portal offers monitor screen casts, the portal and PipeWire;
// otherwise X11. The choice is made once per process, off the GUI thread (asking
// the portal waits on the bus), and every source of the process follows it, so
// the display list and the capture always come from the same side. Calls made
// before the answer wait for it.
class DesktopCaptureSource : public QObject, public ScreenCaptureSource {
    Q_OBJECT
public:
    enum class Kind { x11, wayland };

    explicit DesktopCaptureSource(QObject *parent = nullptr);
    ~DesktopCaptureSource() override;

    QFuture<Expected<std::shared_ptr<FrameStream>>> startStream(const CaptureDisplay &source, bool isWindow,
                                                                int targetWidth, bool requestPermission,
                                                                double fps) override;
    void stopStream() override;
    bool isRunning() const override;
    QFuture<Expected<std::vector<CaptureDisplay>>> availableDisplays() override;

    // The process's choice, made at the first call.
    static QFuture<Kind> kind();
    // Wayland when the session is one (WAYLAND_DISPLAY, or XDG_SESSION_TYPE
    // "wayland") and the portal on `bus` answers with monitor screen casts within
    // a few seconds. Blocks on the bus.
    static Kind detect(const QDBusConnection &bus);
    static bool isWaylandSession();

private:
    ScreenCaptureSource &backend(Kind kind);

    std::unique_ptr<ScreenCaptureManager> m_x11;
    std::unique_ptr<WaylandScreenCaptureManager> m_wayland;
    std::optional<Kind> m_kind;
    std::uint64_t m_generation = 0; // bumped by every start and stop
};

} // namespace quorvel
