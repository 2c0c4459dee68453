/*
 * Has the X server write a rectangle of a drawable into shared memory and turns it into an image
 * of the output size. create() checks the pixel layout, then makes, maps and attaches the segment,
 * recording each step in the grabber so that its destructor can undo them after a failure. grab()
 * overwrites that one segment each time, so calls must not overlap, and gives back the previous
 * image when the pixels are unchanged. The connection is held by reference and has to outlive the
 * grabber.
 */
#include "services/capture/X11ShmGrabber.h"

#include "services/capture/X11Connection.h"

#include <QHashFunctions>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace quorvel {

namespace {

Error failure(const QString &detail)
{
    return Error{detail};
}

// The frames are handed on as QImage::Format_RGB32, which is exactly the memory
// layout of a little-endian 32-bit TrueColor visual; anything else would need a
// per-pixel conversion that the grab path is meant to avoid.
std::optional<QString> unsupportedLayout(xcb_connection_t *connection, const xcb_screen_t *screen)
{
    const xcb_setup_t *setup = xcb_get_setup(connection);
    const int depth = screen->root_depth;
    // Looked up separately because depth 24 may be stored in 24 or in 32 bits per pixel. It stays
    // 0, and is refused below, when the server lists no format for the depth.
    int bitsPerPixel = 0;
    for (auto it = xcb_setup_pixmap_formats_iterator(setup); it.rem > 0; xcb_format_next(&it)) {
        if (it.data->depth == depth)
            bitsPerPixel = it.data->bits_per_pixel;
    }
    const xcb_visualtype_t *visual = nullptr;
    // The root visual is known only by its id, so each depth's list is searched; the inner break
    // leaves one loop and the test of visual ends the other.
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0 && !visual; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem > 0; xcb_visualtype_next(&v)) {
            if (v.data->visual_id == screen->root_visual) {
                visual = v.data;
                break;
            }
        }
    }
    // With these masks and the low byte first, the orange 0xff8000 lies in memory as 00 80 ff 00:
    // blue, green, red and an unused byte.
    const bool ok = (depth == 24 || depth == 32) && bitsPerPixel == 32 &&
                    setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && visual &&
                    visual->red_mask == 0xff0000u && visual->green_mask == 0x00ff00u && visual->blue_mask == 0x0000ffu;
    if (ok)
        return std::nullopt;
    return QStringLiteral("the screen's pixel format is not supported (depth %1, %2 bits per pixel); "
                          "use a 24-bit TrueColor display")
        .arg(depth)
        .arg(bitsPerPixel);
}

} // namespace

Expected<std::unique_ptr<X11ShmGrabber>> X11ShmGrabber::create(X11Connection &connection, std::uint32_t drawable,
                                                               const QRect &area)
{
    xcb_connection_t *c = connection.get();
    if (area.width() <= 0 || area.height() <= 0)
        return failure(QStringLiteral("the area to capture is empty (%1 × %2)").arg(area.width()).arg(area.height()));
    // The extension data is cached by xcb and must not be freed.
    const xcb_query_extension_reply_t *shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (!shm || !shm->present)
        return failure(QStringLiteral("the X server does not offer shared memory (MIT-SHM)"));
    if (const auto problem = unsupportedLayout(c, connection.screen()))
        return failure(*problem);

    std::unique_ptr<X11ShmGrabber> grabber(new X11ShmGrabber(connection, drawable, area));
    // Rows need no padding, as four bytes per pixel already end on a 32-bit boundary. 1920 × 1080
    // takes 8,294,400 bytes. Widening each factor first keeps the product out of int.
    const size_t bytes = size_t(area.width()) * size_t(area.height()) * 4;
    grabber->m_shmId = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (grabber->m_shmId < 0)
        return failure(QStringLiteral("cannot create a shared memory segment of %1 bytes: %2")
                           .arg(bytes)
                           .arg(QString::fromLocal8Bit(std::strerror(errno))));
    void *memory = shmat(grabber->m_shmId, nullptr, 0);
    // shmat reports failure as -1, not as null. errno is saved first because shmctl may overwrite
    // it, and the segment is removed here since the destructor only unmaps.
    if (memory == reinterpret_cast<void *>(-1)) {
        const int code = errno;
        shmctl(grabber->m_shmId, IPC_RMID, nullptr);
        grabber->m_shmId = -1;
        return failure(QStringLiteral("cannot map the shared memory segment: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(code))));
    }
    // From here on the destructor unmaps the memory on each early return.
    grabber->m_memory = static_cast<uchar *>(memory);

    const std::uint32_t segment = xcb_generate_id(c);
    // Waits for the server's verdict, so the removal mark below is set only after the server has
    // attached or refused. The final 0 asks for a writable attachment, which the server needs to
    // store the pixels.
    xcb_generic_error_t *error = xcb_request_check(c, xcb_shm_attach_checked(c, segment, grabber->m_shmId, 0));
    // Marked for removal at once: the kernel frees the segment when both sides have
    // detached, so a crash cannot leak it.
    shmctl(grabber->m_shmId, IPC_RMID, nullptr);
    if (error || connection.hasFailed()) {
        const int code = error ? error->error_code : 0;
        std::free(error);
        return failure(QStringLiteral("the X server cannot attach the shared memory segment (X error %1); "
                                      "it may run on another machine or in another container")
                           .arg(code));
    }
    // Set only after a successful attach, since the destructor takes a nonzero value as a segment
    // the server has to detach.
    grabber->m_segment = segment;
    return grabber;
}

X11ShmGrabber::~X11ShmGrabber()
{
    // A detach request needs a working connection, and the flush sends it now instead of leaving
    // it in xcb's buffer. The local mapping is dropped in either case.
    if (m_segment && !m_connection.hasFailed()) {
        xcb_shm_detach(m_connection.get(), m_segment);
        xcb_flush(m_connection.get());
    }
    if (m_memory)
        shmdt(m_memory);
}

Expected<QImage> X11ShmGrabber::grab(const QSize &outputSize)
{
    xcb_connection_t *c = m_connection.get();
    xcb_generic_error_t *error = nullptr;
    // The reply carries no pixels: the server writes them to the start of the segment before it
    // answers, so waiting for the reply is what makes the memory ready to read. The mask ~0u asks
    // for all bit planes.
    xcb_shm_get_image_reply_t *reply = xcb_shm_get_image_reply(
        c,
        xcb_shm_get_image(c, m_drawable, m_area.x(), m_area.y(), m_area.width(), m_area.height(), ~0u,
                          XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
        &error);
    // Tested first because a lost connection gives neither reply nor error, and would otherwise be
    // reported as X error 0.
    if (m_connection.hasFailed()) {
        std::free(error);
        std::free(reply);
        return failure(QStringLiteral("the connection to the X server was lost"));
    }
    if (error || !reply) {
        const int code = error ? error->error_code : 0;
        std::free(error);
        std::free(reply);
        return failure(QStringLiteral("grabbing the screen failed (X error %1); the display or window may be gone")
                           .arg(code));
    }
    std::free(reply);

    // Wraps the segment without copying, so this image must not leave the function.
    const QImage shared(m_memory, m_area.width(), m_area.height(), m_area.width() * 4, QImage::Format_RGB32);
    const std::size_t bytes = std::size_t(m_area.width()) * std::size_t(m_area.height()) * 4;
    // A 64-bit hash rather than a kept copy: copying the screen costs about ten
    // times as much as hashing it, and the odds that a changed screen hashes as
    // the one before (which would then stay shown until the next change) are
    // one in 2^64.
    const std::size_t hash = qHashBits(m_memory, bytes, std::size_t(qHashMulti(0, outputSize.width(), outputSize.height())));
    // The output size seeds the hash, so equal pixels asked for at another size do not match. The
    // null test covers the first grab, when there is no earlier hash to compare. Images share
    // their data, so returning the old one copies no pixels.
    if (!m_lastFrame.isNull() && hash == m_lastPixelsHash)
        return m_lastFrame;
    // Both branches copy out of the segment, which the next grab overwrites.
    QImage scaled = outputSize == m_area.size()
        ? shared.copy()
        : shared.scaled(outputSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Leaving before the two assignments below keeps the stored hash and image a matching pair
    // after a failure.
    if (scaled.isNull())
        return failure(QStringLiteral("cannot scale a frame to %1 × %2").arg(outputSize.width()).arg(outputSize.height()));
    m_lastPixelsHash = hash;
    m_lastFrame = scaled;
    return scaled;
}

} // namespace quorvel
