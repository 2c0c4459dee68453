#pragma once

#include "common/Expected.h"

#include <QImage>
#include <QRect>

#include <cstdint>
#include <memory>

namespace quorvel {

class X11Connection;

// Grabs one rectangle of an X drawable through a shared-memory segment (MIT-SHM),
// so the pixels never travel through the socket, and hands out scaled copies.
// Used by one thread at a time.
class X11ShmGrabber {
public:
    // `area` is in the drawable's coordinates. Fails when the server has no
    // MIT-SHM, the pixel layout is not 32-bit BGRX/BGRA, or the segment cannot be
    // made or attached. Errors carry the detail of a stream failure (the text
    // after "Stream failed: ").
    static Expected<std::unique_ptr<X11ShmGrabber>> create(X11Connection &connection, std::uint32_t drawable,
                                                           const QRect &area);
    ~X11ShmGrabber();
    X11ShmGrabber(const X11ShmGrabber &) = delete;
    X11ShmGrabber &operator=(const X11ShmGrabber &) = delete;

    // Grabs the area and returns it scaled to `outputSize` (smooth), as an
    // independent RGB32 image. Fails (with a stream failure's detail) when the
    // grab is refused or the connection is lost. When the pixels hash as at the
    // last grab, the last image comes back as it was, without scaling again.
    Expected<QImage> grab(const QSize &outputSize);

    QRect area() const { return m_area; }

private:
    X11ShmGrabber(X11Connection &connection, std::uint32_t drawable, const QRect &area)
        : m_connection(connection), m_drawable(drawable), m_area(area)
    {
    }

    X11Connection &m_connection;
    std::uint32_t m_drawable = 0;
    QRect m_area;
    int m_shmId = -1;
    std::uint32_t m_segment = 0; // the server's id of the attached segment; 0 = not attached
    uchar *m_memory = nullptr;
    // A hash of the last grab's pixels and what they became: a screen that
    // stands still costs one pass over its pixels a grab instead of a scaling.
    std::size_t m_lastPixelsHash = 0;
    QImage m_lastFrame;
};

} // namespace quorvel
