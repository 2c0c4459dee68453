/*
 * Connects to an X server, picks the screen the display name asks for and lists its monitors as
 * capture displays. open() hands out an object only when both connection and screen are usable, so
 * the other methods use the two pointers unchecked. The queries wait for the server's reply, so
 * monitors() can block its caller. Replies and errors received from xcb are heap blocks that the
 * code here has to free, unlike the setup and extension data, which belong to the connection.
 */
#include "services/capture/X11Connection.h"

#include "services/capture/CaptureError.h"

#include <xcb/randr.h>
#include <xcb/xcb.h>

#include <cstdlib>

namespace quorvel {

Expected<std::unique_ptr<X11Connection>> X11Connection::open(const QByteArray &displayName)
{
    int screenNumber = 0;
    // xcb_connect returns an object even on failure, so the test is for its error state, and a
    // failed connection still has to be disconnected to release it.
    xcb_connection_t *connection = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return CaptureError::notAuthorized().toError();
    }
    // The screens form a list that can only be walked. The name ":0.1" sets screenNumber to 1 and
    // takes one step; a number past the end leaves nothing remaining and is refused below.
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
        xcb_screen_next(&it);
    if (it.rem <= 0 || !it.data) {
        xcb_disconnect(connection);
        return CaptureError::notAuthorized().toError();
    }
    return std::unique_ptr<X11Connection>(new X11Connection(connection, it.data));
}

X11Connection::~X11Connection()
{
    xcb_disconnect(m_connection);
}

bool X11Connection::hasFailed() const
{
    return xcb_connection_has_error(m_connection) != 0;
}

namespace {

QString atomName(xcb_connection_t *connection, xcb_atom_t atom)
{
    xcb_get_atom_name_reply_t *reply = xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr);
    if (!reply)
        return QString();
    // The name in the reply has no terminating zero, hence the explicit length. The string is a
    // copy, so the reply can be freed.
    const QString name = QString::fromLatin1(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
    std::free(reply);
    return name;
}

bool hasMonitorRequest(xcb_connection_t *connection)
{
    const xcb_query_extension_reply_t *extension = xcb_get_extension_data(connection, &xcb_randr_id);
    if (!extension || !extension->present)
        return false;
    // The monitor request exists since RandR 1.5. A server answering 1.4 is turned down here and
    // monitors() falls back to the whole screen.
    xcb_randr_query_version_reply_t *version =
        xcb_randr_query_version_reply(connection, xcb_randr_query_version(connection, 1, 5), nullptr);
    if (!version)
        return false;
    const bool ok = version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 5);
    std::free(version);
    return ok;
}

} // namespace

Expected<std::vector<CaptureDisplay>> X11Connection::monitors() const
{
    std::vector<CaptureDisplay> displays;
    if (hasMonitorRequest(m_connection)) {
        // A null reply without an error means the connection broke; that case falls through to the
        // last check.
        xcb_generic_error_t *error = nullptr;
        xcb_randr_get_monitors_reply_t *reply = xcb_randr_get_monitors_reply(
            m_connection, xcb_randr_get_monitors(m_connection, m_screen->root, 1), &error);
        if (error) {
            const int code = error->error_code;
            std::free(error);
            return CaptureError::streamFailed(QStringLiteral("listing the monitors failed (X error %1)").arg(code))
                .toError();
        }
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t *info = it.data;
                displays.push_back(CaptureDisplay{info->name, atomName(m_connection, info->name),
                                                  QRect(info->x, info->y, info->width, info->height),
                                                  info->primary != 0});
            }
            std::free(reply);
        }
    }
    // Reached without RandR 1.5 or with an empty list. The id 0 is the same on each call, so a
    // grab session that lists again finds this display.
    if (displays.empty())
        displays.push_back(CaptureDisplay{0, QStringLiteral("screen"),
                                          QRect(0, 0, m_screen->width_in_pixels, m_screen->height_in_pixels), true});
    // Tested last because a broken connection also yields null replies, which would otherwise pass
    // for a server with one screen-sized display.
    if (hasFailed())
        return CaptureError::streamFailed(QStringLiteral("the connection to the X server was lost")).toError();
    return displays;
}

} // namespace quorvel
