// Loaded into xdg-desktop-portal-wlr by the Wayland test session (LD_PRELOAD).
//
// Without a GPU, sway's screen copies announce only a shared-memory buffer, no
// DMA-BUF format, and Debian 12's xdg-desktop-portal-wlr (0.7) then refuses to
// start any cast. This library wraps the listener the back-end sets on each
// zwlr_screencopy_frame_v1: when the compositor announced no DMA-BUF format by
// the end of a frame's buffer list, the back-end is told of a linear one of the
// same size and pixel layout. Our reader asks for plain memory only, so the
// frames still travel as shared-memory buffers.

#include <wayland-client-core.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace {

// The events of zwlr_screencopy_frame_v1 version 3, in protocol order.
struct FrameListener {
    void (*buffer)(void *, wl_proxy *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
    void (*flags)(void *, wl_proxy *, std::uint32_t);
    void (*ready)(void *, wl_proxy *, std::uint32_t, std::uint32_t, std::uint32_t);
    void (*failed)(void *, wl_proxy *);
    void (*damage)(void *, wl_proxy *, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t);
    void (*linuxDmabuf)(void *, wl_proxy *, std::uint32_t, std::uint32_t, std::uint32_t);
    void (*bufferDone)(void *, wl_proxy *);
};

struct Frame {
    const FrameListener *original = nullptr;
    std::uint32_t format = 0; // a DRM fourcc
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool sawDmabuf = false;
};

std::mutex g_mutex;
std::unordered_map<wl_proxy *, Frame> g_frames;

// wl_shm's two mandatory formats have their own numbers; the others are DRM fourccs.
std::uint32_t drmFormat(std::uint32_t shmFormat)
{
    if (shmFormat == 0)
        return 0x34325241; // AR24
    if (shmFormat == 1)
        return 0x34325258; // XR24
    return shmFormat;
}

Frame *frameOf(wl_proxy *proxy)
{
    std::lock_guard lock(g_mutex);
    const auto it = g_frames.find(proxy);
    return it == g_frames.end() ? nullptr : &it->second;
}

void forget(wl_proxy *proxy)
{
    std::lock_guard lock(g_mutex);
    g_frames.erase(proxy);
}

void onBuffer(void *data, wl_proxy *proxy, std::uint32_t format, std::uint32_t width, std::uint32_t height,
              std::uint32_t stride)
{
    Frame *frame = frameOf(proxy);
    if (!frame)
        return;
    frame->format = drmFormat(format);
    frame->width = width;
    frame->height = height;
    if (frame->original->buffer)
        frame->original->buffer(data, proxy, format, width, height, stride);
}

void onFlags(void *data, wl_proxy *proxy, std::uint32_t flags)
{
    if (Frame *frame = frameOf(proxy); frame && frame->original->flags)
        frame->original->flags(data, proxy, flags);
}

void onReady(void *data, wl_proxy *proxy, std::uint32_t hi, std::uint32_t lo, std::uint32_t nsec)
{
    Frame *frame = frameOf(proxy);
    if (!frame)
        return;
    const FrameListener *original = frame->original;
    forget(proxy);
    if (original->ready)
        original->ready(data, proxy, hi, lo, nsec);
}

void onFailed(void *data, wl_proxy *proxy)
{
    Frame *frame = frameOf(proxy);
    if (!frame)
        return;
    const FrameListener *original = frame->original;
    forget(proxy);
    if (original->failed)
        original->failed(data, proxy);
}

void onDamage(void *data, wl_proxy *proxy, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h)
{
    if (Frame *frame = frameOf(proxy); frame && frame->original->damage)
        frame->original->damage(data, proxy, x, y, w, h);
}

void onLinuxDmabuf(void *data, wl_proxy *proxy, std::uint32_t format, std::uint32_t width, std::uint32_t height)
{
    Frame *frame = frameOf(proxy);
    if (!frame)
        return;
    frame->sawDmabuf = true;
    if (frame->original->linuxDmabuf)
        frame->original->linuxDmabuf(data, proxy, format, width, height);
}

void onBufferDone(void *data, wl_proxy *proxy)
{
    Frame *frame = frameOf(proxy);
    if (!frame)
        return;
    if (!frame->sawDmabuf && frame->width > 0 && frame->original->linuxDmabuf)
        frame->original->linuxDmabuf(data, proxy, frame->format, frame->width, frame->height);
    if (frame->original->bufferDone)
        frame->original->bufferDone(data, proxy);
}

const FrameListener kWrapper = {onBuffer, onFlags, onReady, onFailed, onDamage, onLinuxDmabuf, onBufferDone};

} // namespace

extern "C" __attribute__((visibility("default"))) int wl_proxy_add_listener(wl_proxy *proxy,
                                                                           void (**implementation)(void),
                                                                           void *data)
{
    using AddListener = int (*)(wl_proxy *, void (**)(void), void *);
    static const auto real = reinterpret_cast<AddListener>(dlsym(RTLD_NEXT, "wl_proxy_add_listener"));
    if (std::strcmp(wl_proxy_get_class(proxy), "zwlr_screencopy_frame_v1") != 0 ||
        wl_proxy_get_version(proxy) < 3)
        return real(proxy, implementation, data);
    {
        std::lock_guard lock(g_mutex);
        g_frames[proxy] = Frame{reinterpret_cast<const FrameListener *>(implementation)};
    }
    return real(proxy, reinterpret_cast<void (**)(void)>(const_cast<FrameListener *>(&kWrapper)), data);
}
