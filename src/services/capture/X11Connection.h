#pragma once

#include "common/Expected.h"
#include "services/capture/CaptureDisplay.h"

#include <QByteArray>

#include <memory>
#include <vector>

struct xcb_connection_t;
struct xcb_screen_t;

namespace quorvel {

// One connection to an X server and its default screen. Opening one is the
// screen-recording permission check: X11 grants every client the screen, so the
// only way to be refused is to have no display to talk to.
class X11Connection {
public:
    // `displayName` empty means $DISPLAY. Fails with the notAuthorized description.
    static Expected<std::unique_ptr<X11Connection>> open(const QByteArray &displayName);
    ~X11Connection();
    X11Connection(const X11Connection &) = delete;
    X11Connection &operator=(const X11Connection &) = delete;

    xcb_connection_t *get() const { return m_connection; }
    xcb_screen_t *screen() const { return m_screen; }
    // True once the connection broke (the server went away or a protocol error).
    bool hasFailed() const;

    // The RandR monitors of the screen; the whole screen as one display when the
    // server has no monitors to tell of.
    Expected<std::vector<CaptureDisplay>> monitors() const;

private:
    X11Connection(xcb_connection_t *connection, xcb_screen_t *screen) : m_connection(connection), m_screen(screen) {}

    xcb_connection_t *m_connection = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

} // namespace quorvel
