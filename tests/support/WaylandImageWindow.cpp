/*
 * Puts a picture in a full-screen window by speaking the Wayland protocol directly, with the
 * pixels in memory shared with the compositor. The constructor runs the whole handshake on the
 * caller's thread, in blocking round trips, and only then starts a thread that dispatches events
 * until destruction. The listener functions record what the compositor says in State, under its
 * mutex, and show() draws into whichever buffer is free and commits it. The destructor stops the
 * thread before it takes anything apart.
 */
#include "support/WaylandImageWindow.h"

#include "xdg-shell-client-protocol.h"

#include <wayland-client.h>

#include <QElapsedTimer>
#include <QPainter>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>

namespace {

// Two buffers, so a new picture never draws into one the compositor still reads.
constexpr int kBuffers = 2;

} // namespace

// Listeners receive its address as their data pointer, so it must stay in one place; the window
// holds it on the heap. Handles stay null until they are created, which is how the destructor
// knows what to release.
struct WaylandImageWindow::State {
    wl_display *display = nullptr;
    wl_registry *registry = nullptr;
    wl_compositor *compositor = nullptr;
    wl_shm *shm = nullptr;
    xdg_wm_base *wmBase = nullptr;
    wl_surface *surface = nullptr;
    xdg_surface *xdgSurface = nullptr;
    xdg_toplevel *toplevel = nullptr;

    std::mutex mutex; // the fields below, between the test and the dispatch thread
    // The last real size the compositor asked for; `size` below is the one the buffers have.
    QSize pendingSize;
    QImage picture; // the one on screen
    QSize size;
    bool configured = false;
    int configures = 0;  // configure events so far
    bool presented = false; // the frame callback of the last picture came
    bool closed = false;
    int memoryFd = -1;
    // One mapping that holds both buffers, one behind the other.
    uchar *memory = nullptr;
    std::size_t memorySize = 0;
    wl_shm_pool *pool = nullptr;
    wl_buffer *buffers[kBuffers] = {};
    // Set when a buffer is handed to the compositor and cleared by its release event; show() must
    // not draw into a busy one.
    bool busy[kBuffers] = {};
    // The buffer show() tries first.
    int next = 0;
};

namespace {

// Called once per global during the constructor's first round trip. Interfaces other than these
// three are ignored, and one that is not announced leaves its pointer null, which the constructor
// checks.
void registryGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface, std::uint32_t)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    if (std::strcmp(interface, wl_compositor_interface.name) == 0)
        s->compositor = static_cast<wl_compositor *>(wl_registry_bind(registry, name, &wl_compositor_interface, 4));
    else if (std::strcmp(interface, wl_shm_interface.name) == 0)
        s->shm = static_cast<wl_shm *>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
    else if (std::strcmp(interface, xdg_wm_base_interface.name) == 0)
        s->wmBase = static_cast<xdg_wm_base *>(wl_registry_bind(registry, name, &xdg_wm_base_interface, 1));
}

// Nothing to do, but the entry has to exist: libwayland does not accept a null handler for an
// event that arrives.
void registryGlobalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

// A client that leaves pings unanswered may be treated as hung.
void wmPing(void *, xdg_wm_base *base, std::uint32_t serial)
{
    xdg_wm_base_pong(base, serial);
}

const xdg_wm_base_listener kWmBaseListener = {wmPing};

// The acknowledgement has to precede the commit that answers this configure. The toplevel's own
// configure event comes before this one, so pendingSize is up to date by the time the counter
// moves.
void surfaceConfigure(void *data, xdg_surface *surface, std::uint32_t serial)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    xdg_surface_ack_configure(surface, serial);
    std::lock_guard lock(s->mutex);
    s->configured = true;
    ++s->configures;
}

const xdg_surface_listener kSurfaceListener = {surfaceConfigure};

// A frame callback fires once, so it is destroyed here.
void framePresented(void *data, wl_callback *callback, std::uint32_t)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    wl_callback_destroy(callback);
    std::lock_guard lock(s->mutex);
    s->presented = true;
}

const wl_callback_listener kFrameListener = {framePresented};

// A size of 0 × 0 leaves the choice to the client; it is skipped so that an earlier real size
// survives.
void toplevelConfigure(void *data, xdg_toplevel *, std::int32_t width, std::int32_t height, wl_array *)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    std::lock_guard lock(s->mutex);
    if (width > 0 && height > 0)
        s->pendingSize = QSize(width, height);
}

void toplevelClose(void *data, xdg_toplevel *)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    std::lock_guard lock(s->mutex);
    s->closed = true;
}

// Two entries are enough because xdg_wm_base is bound at version 1; higher versions add toplevel
// events that would need handlers here.
const xdg_toplevel_listener kToplevelListener = {toplevelConfigure, toplevelClose};

// The compositor has finished reading this buffer. A buffer that is no longer in the array matches
// nothing.
void bufferRelease(void *data, wl_buffer *buffer)
{
    auto *s = static_cast<WaylandImageWindow::State *>(data);
    std::lock_guard lock(s->mutex);
    for (int i = 0; i < kBuffers; ++i) {
        if (s->buffers[i] == buffer)
            s->busy[i] = false;
    }
}

const wl_buffer_listener kBufferListener = {bufferRelease};

// Makes the two buffers for `size`; the caller holds the mutex.
bool makeBuffers(WaylandImageWindow::State &s, const QSize &size)
{
    // Four bytes per pixel. For 1920 × 1080 the stride is 7680, one buffer is 8,294,400 bytes and
    // the file 16,588,800.
    const int stride = size.width() * 4;
    const std::size_t one = std::size_t(stride) * std::size_t(size.height());
    s.memorySize = one * kBuffers;
    // An unnamed file in memory: its descriptor goes to the compositor with the pool, so both
    // processes map the same pages. A return of false from here on can leave the descriptor open
    // for destroyBuffers to close.
    s.memoryFd = memfd_create("quorvel-test-window", MFD_CLOEXEC);
    if (s.memoryFd < 0 || ftruncate(s.memoryFd, off_t(s.memorySize)) != 0)
        return false;
    void *mapped = mmap(nullptr, s.memorySize, PROT_READ | PROT_WRITE, MAP_SHARED, s.memoryFd, 0);
    if (mapped == MAP_FAILED)
        return false;
    s.memory = static_cast<uchar *>(mapped);
    s.pool = wl_shm_create_pool(s.shm, s.memoryFd, std::int32_t(s.memorySize));
    for (int i = 0; i < kBuffers; ++i) {
        s.buffers[i] = wl_shm_pool_create_buffer(s.pool, std::int32_t(one * i), size.width(), size.height(), stride,
                                                 WL_SHM_FORMAT_XRGB8888);
        wl_buffer_add_listener(s.buffers[i], &kBufferListener, &s);
    }
    s.size = size;
    return true;
}

// Copes with a half-finished makeBuffers, as each part is checked before release and then reset,
// so a second call does nothing. `size` keeps its value. The caller holds the mutex, or has
// already ended the dispatch thread.
void destroyBuffers(WaylandImageWindow::State &s)
{
    for (int i = 0; i < kBuffers; ++i) {
        if (s.buffers[i])
            wl_buffer_destroy(s.buffers[i]);
        s.buffers[i] = nullptr;
        s.busy[i] = false;
    }
    if (s.pool)
        wl_shm_pool_destroy(s.pool);
    s.pool = nullptr;
    if (s.memory)
        munmap(s.memory, s.memorySize);
    s.memory = nullptr;
    if (s.memoryFd >= 0)
        close(s.memoryFd);
    s.memoryFd = -1;
}

} // namespace

// Each early return sets m_error and leaves without a dispatch thread; the destructor then
// releases what was made so far.
WaylandImageWindow::WaylandImageWindow(const QByteArray &displayName, const QImage &picture)
    : m_state(std::make_unique<State>())
{
    State &s = *m_state;
    s.display = wl_display_connect(displayName.constData());
    if (!s.display) {
        m_error = QStringLiteral("cannot connect to the Wayland display %1").arg(QString::fromUtf8(displayName));
        return;
    }
    s.registry = wl_display_get_registry(s.display);
    wl_registry_add_listener(s.registry, &kRegistryListener, &s);
    // When this returns, the globals present at connection have been announced and registryGlobal
    // has bound the needed ones.
    wl_display_roundtrip(s.display);
    if (!s.compositor || !s.shm || !s.wmBase) {
        m_error = QStringLiteral("the compositor offers no wl_compositor, wl_shm or xdg_wm_base");
        return;
    }
    xdg_wm_base_add_listener(s.wmBase, &kWmBaseListener, &s);
    s.surface = wl_compositor_create_surface(s.compositor);
    s.xdgSurface = xdg_wm_base_get_xdg_surface(s.wmBase, s.surface);
    xdg_surface_add_listener(s.xdgSurface, &kSurfaceListener, &s);
    s.toplevel = xdg_surface_get_toplevel(s.xdgSurface);
    xdg_toplevel_add_listener(s.toplevel, &kToplevelListener, &s);
    xdg_toplevel_set_title(s.toplevel, "Quorvel test picture");
    xdg_toplevel_set_fullscreen(s.toplevel, nullptr);
    // xdg-shell requires this first commit without a buffer; the compositor answers with a
    // configure, and only then may a buffer be attached.
    wl_surface_commit(s.surface);

    // Round trips until `done` holds (checked under the lock) or `ms` ran out.
    const auto waitFor = [&s](int ms, const std::function<bool()> &done) {
        QElapsedTimer timer;
        timer.start();
        // The round trip runs the listeners, which take the mutex themselves, so the lock is taken
        // only afterwards. For the same reason `done` must not lock.
        while (timer.elapsed() < ms && wl_display_roundtrip(s.display) >= 0) {
            std::lock_guard lock(s.mutex);
            if (done())
                return true;
        }
        return false;
    };

    // sway sizes a full-screen window once it is mapped: the first configure
    // may come without a size, so the first buffer takes the picture's.
    waitFor(10000, [&s] { return s.configured; });
    {
        // The wait's result is not used, as `configured` is checked again here. The block ends the
        // lock before show(), which takes it itself.
        std::lock_guard lock(s.mutex);
        const QSize first = s.pendingSize.isEmpty() ? picture.size() : s.pendingSize;
        if (!s.configured || first.isEmpty() || !makeBuffers(s, first)) {
            m_error = QStringLiteral("the compositor did not configure the window");
            return;
        }
    }
    show(picture);
    // sway waits (up to a timeout) for every configure to be answered by a
    // commit before it shows the window: answer the full-screen one, at its size.
    if (waitFor(2000, [&s] { return s.configures >= 2 && !s.pendingSize.isEmpty(); })) {
        std::lock_guard lock(s.mutex);
        // A picture of 800 × 600 may have set the first size while the screen is 1920 × 1080; the
        // buffers are then made anew. If no second configure comes within the 2 s, the first size
        // simply stays.
        if (s.pendingSize != s.size) {
            destroyBuffers(s);
            if (!makeBuffers(s, s.pendingSize)) {
                m_error = QStringLiteral("cannot make the window's shared memory");
                return;
            }
        }
    }
    // The last picture, with a frame callback: it comes once the picture is on
    // the screen, and only then is the window shown.
    wl_callback_add_listener(wl_surface_frame(s.surface), &kFrameListener, &s);
    // A frame request belongs to the next commit, which is the one inside show(), so it had to be
    // made before this call.
    show(picture);
    if (!waitFor(5000, [&s] { return s.presented; })) {
        m_error = QStringLiteral("the compositor did not show the window within 5 s");
        return;
    }
    // The thread starts only now, so that its reads do not compete with the round trips above. The
    // descriptor lets the destructor wake it.
    m_wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_thread = std::thread([this] { dispatchLoop(); });
    m_shown = wl_display_get_error(s.display) == 0;
    if (!m_shown)
        m_error = QStringLiteral("the compositor closed the connection");
}

WaylandImageWindow::~WaylandImageWindow()
{
    if (m_thread.joinable()) {
        // Set before the write, so that the loop finds it true once the write has ended its poll,
        // which has no timeout.
        m_quit = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(m_wakeFd, &one, sizeof one);
        m_thread.join();
    }
    if (m_wakeFd >= 0)
        close(m_wakeFd);
    State &s = *m_state;
    // The thread has ended, so no listener can run any more and the mutex is not needed.
    destroyBuffers(s);
    // Disconnecting ends the window on the compositor's side, but each proxy is
    // memory of this process until it is destroyed.
    if (s.toplevel)
        xdg_toplevel_destroy(s.toplevel);
    // xdg-shell fixes the order: the toplevel goes before its xdg_surface, that one before the
    // wl_surface and the wm_base.
    if (s.xdgSurface)
        xdg_surface_destroy(s.xdgSurface);
    if (s.surface)
        wl_surface_destroy(s.surface);
    if (s.wmBase)
        xdg_wm_base_destroy(s.wmBase);
    if (s.shm)
        wl_shm_destroy(s.shm);
    if (s.compositor)
        wl_compositor_destroy(s.compositor);
    if (s.registry)
        wl_registry_destroy(s.registry);
    if (s.display)
        wl_display_disconnect(s.display);
}

QSize WaylandImageWindow::size() const
{
    std::lock_guard lock(m_state->mutex);
    return m_state->size;
}

// Copies the picture and lets go of the lock first, because show() takes the same non-recursive
// mutex. The new commit gives the compositor a fresh frame even though the pixels are equal.
void WaylandImageWindow::redraw()
{
    QImage picture;
    {
        std::lock_guard lock(m_state->mutex);
        picture = m_state->picture;
    }
    show(picture);
}

void WaylandImageWindow::show(const QImage &picture)
{
    State &s = *m_state;
    {
        std::lock_guard lock(s.mutex);
        // Kept even when the drawing below is skipped, so a later redraw() shows the newest
        // picture.
        s.picture = picture;
        if (!s.pool)
            return;
        int index = s.next;
        if (s.busy[index])
            index = 1 - index;
        if (s.busy[index])
            return; // both still on screen: the compositor is behind, skip this one
        s.next = 1 - index;
        s.busy[index] = true;
        const int stride = s.size.width() * 4;
        // Wraps the shared memory without copying it; the second buffer begins one whole buffer
        // size in. The picture is drawn unscaled from the top left, cut off or surrounded by black
        // where the sizes differ.
        QImage target(s.memory + std::size_t(stride) * s.size.height() * index, s.size.width(), s.size.height(),
                      stride, QImage::Format_RGB32);
        target.fill(Qt::black);
        QPainter painter(&target);
        painter.drawImage(0, 0, picture);
        painter.end();
        wl_surface_attach(s.surface, s.buffers[index], 0, 0);
    }
    // The compositor clips the damage to the surface, so this marks everything as changed at any
    // size.
    wl_surface_damage(s.surface, 0, 0, INT32_MAX, INT32_MAX);
    wl_surface_commit(s.surface);
    // The dispatch thread may be asleep in poll, so the requests are sent from here.
    wl_display_flush(s.display);
}

void WaylandImageWindow::dispatchLoop()
{
    wl_display *display = m_state->display;
    while (!m_quit) {
        // prepare_read refuses while events are still queued; they are dispatched until it
        // succeeds.
        while (wl_display_prepare_read(display) != 0)
            wl_display_dispatch_pending(display);
        // Sends what the listeners have queued, such as a pong, before the thread goes to sleep.
        wl_display_flush(display);
        pollfd fds[2] = {{wl_display_get_fd(display), POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        const int ready = poll(fds, 2, -1);
        if (ready < 0 && errno != EINTR) {
            wl_display_cancel_read(display);
            return;
        }
        // A successful prepare_read must be followed by either a read or a cancel. A wake-up from
        // the destructor or an interrupted poll takes the cancel branch, and the loop then checks
        // m_quit again.
        if (fds[0].revents & POLLIN) {
            if (wl_display_read_events(display) < 0)
                return;
        } else {
            wl_display_cancel_read(display);
        }
        // Reading only queues the events; the listeners run here, on this thread.
        if (wl_display_dispatch_pending(display) < 0)
            return;
    }
}
