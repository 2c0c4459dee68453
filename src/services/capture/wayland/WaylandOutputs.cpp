/*
 * Connects to a Wayland compositor, collects its outputs as displays with a name and a rectangle,
 * and disconnects, all within one blocking call. list() makes two round trips: in the first,
 * registryGlobal() binds the outputs and the xdg-output manager, and by the end of the second the
 * listener callbacks have filled in the Output records. The callbacks run inside the round trips
 * on the calling thread, so the Registry they share needs no lock. Names and rectangles come from
 * xdg-output where it supplies them, else from wl_output.
 */
#include "services/capture/wayland/WaylandOutputs.h"

#include "xdg-output-unstable-v1-client-protocol.h"

#include <wayland-client.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace quorvel {

namespace {

// Held through a unique_ptr because its address is the listeners' data pointer: growth of the
// outputs vector must not move it.
struct Output {
    std::uint32_t globalName = 0;
    wl_output *output = nullptr;
    zxdg_output_v1 *xdgOutput = nullptr;
    QString name;
    QPoint position;       // wl_output geometry, compositor space
    QSize modeSize;        // the current mode, physical pixels
    std::int32_t transform = WL_OUTPUT_TRANSFORM_NORMAL;
    std::int32_t scale = 1;
    std::optional<QPoint> logicalPosition;
    std::optional<QSize> logicalSize;

    // xdg-output's logical rectangle when the compositor gave one; else the mode
    // turned and divided by the scale, as the compositor lays it out.
    QRect frame() const
    {
        if (logicalPosition && logicalSize)
            return QRect(*logicalPosition, *logicalSize);
        // A 3840x2160 mode with transform 1 and scale 2 becomes 2160x3840, then 1080x1920.
        // wl_output reports the mode unrotated, hence the turn.
        QSize size = modeSize;
        if (transform % 2 == 1) // 90 and 270 degrees, flipped or not
            size.transpose();
        // Keeps a scale of 0 or less from reaching the division.
        const int s = std::max(1, scale);
        return QRect(position, QSize(size.width() / s, size.height() / s));
    }
};

struct Registry {
    wl_output *bind(wl_registry *registry, std::uint32_t name, std::uint32_t version);

    zxdg_output_manager_v1 *xdgOutputManager = nullptr;
    std::vector<std::unique_ptr<Output>> outputs;
};

void outputGeometry(void *data, wl_output *, std::int32_t x, std::int32_t y, std::int32_t, std::int32_t, std::int32_t,
                    const char *, const char *, std::int32_t transform)
{
    auto *output = static_cast<Output *>(data);
    output->position = QPoint(x, y);
    output->transform = transform;
}

void outputMode(void *data, wl_output *, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output *>(data)->modeSize = QSize(width, height);
}

// Nothing to commit here: list() reads the fields after the round trip, when the whole batch of
// events has arrived.
void outputDone(void *, wl_output *) {}

void outputScale(void *data, wl_output *, std::int32_t factor)
{
    static_cast<Output *>(data)->scale = factor;
}

void outputName(void *data, wl_output *, const char *name)
{
    auto *output = static_cast<Output *>(data);
    // Leaves a name already set by xdgName(), which itself overwrites without this test, so the
    // order of the two events does not matter.
    if (output->name.isEmpty())
        output->name = QString::fromUtf8(name);
}

void outputDescription(void *, wl_output *, const char *) {}

// Entries must follow the protocol's event order. The empty handlers have to stay, because
// libwayland aborts on an event whose entry is null.
const wl_output_listener kOutputListener = {outputGeometry, outputMode,  outputDone,
                                            outputScale,    outputName, outputDescription};

void xdgLogicalPosition(void *data, zxdg_output_v1 *, std::int32_t x, std::int32_t y)
{
    static_cast<Output *>(data)->logicalPosition = QPoint(x, y);
}

void xdgLogicalSize(void *data, zxdg_output_v1 *, std::int32_t width, std::int32_t height)
{
    static_cast<Output *>(data)->logicalSize = QSize(width, height);
}

void xdgDone(void *, zxdg_output_v1 *) {}

void xdgName(void *data, zxdg_output_v1 *, const char *name)
{
    // xdg-output's name is the one the compositor's own tools use; it wins.
    static_cast<Output *>(data)->name = QString::fromUtf8(name);
}

void xdgDescription(void *, zxdg_output_v1 *, const char *) {}

const zxdg_output_v1_listener kXdgOutputListener = {xdgLogicalPosition, xdgLogicalSize, xdgDone, xdgName,
                                                    xdgDescription};

void registryGlobal(void *data, wl_registry *registry, std::uint32_t name, const char *interface,
                    std::uint32_t version)
{
    auto *state = static_cast<Registry *>(data);
    // Binding caps the version at what the listener tables cover: an offer of 5 binds 4, while an
    // offer of 3 binds 3 and brings no wl_output name.
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->globalName = name;
        // Version 4 adds the name event.
        output->output = static_cast<wl_output *>(
            wl_registry_bind(registry, name, &wl_output_interface, std::min<std::uint32_t>(version, 4)));
        wl_output_add_listener(output->output, &kOutputListener, output.get());
        state->outputs.push_back(std::move(output));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
        // Version 2 adds the name event.
        state->xdgOutputManager = static_cast<zxdg_output_manager_v1 *>(
            wl_registry_bind(registry, name, &zxdg_output_manager_v1_interface, std::min<std::uint32_t>(version, 3)));
    }
}

void registryGlobalRemove(void *, wl_registry *, std::uint32_t) {}

const wl_registry_listener kRegistryListener = {registryGlobal, registryGlobalRemove};

} // namespace

Expected<std::vector<CaptureDisplay>> WaylandOutputs::list(const QByteArray &displayName)
{
    // Given null, libwayland takes WAYLAND_DISPLAY or else wayland-0; the message below follows
    // the same order to show the name that was tried.
    wl_display *display = wl_display_connect(displayName.isEmpty() ? nullptr : displayName.constData());
    if (!display) {
        const QByteArray shown = displayName.isEmpty() ? qgetenv("WAYLAND_DISPLAY") : displayName;
        return Error{QStringLiteral("cannot connect to the Wayland display \"%1\"")
                         .arg(QString::fromUtf8(shown.isEmpty() ? QByteArray("wayland-0") : shown))};
    }
    Registry state;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &state);
    // The first round trip announces the globals, the second their outputs' state.
    bool ok = wl_display_roundtrip(display) >= 0;
    // Waits for the first round trip because the manager may be announced after some outputs.
    // Without a manager, frame() and the name rest on wl_output alone.
    if (ok && state.xdgOutputManager) {
        for (const auto &output : state.outputs) {
            output->xdgOutput = zxdg_output_manager_v1_get_xdg_output(state.xdgOutputManager, output->output);
            zxdg_output_v1_add_listener(output->xdgOutput, &kXdgOutputListener, output.get());
        }
    }
    ok = ok && wl_display_roundtrip(display) >= 0;

    std::vector<CaptureDisplay> displays;
    // Runs after a failed round trip as well, since it also destroys the proxies; the list is then
    // dropped in favour of the error.
    for (const auto &output : state.outputs) {
        CaptureDisplay shown;
        shown.id = output->globalName;
        // With no name from either protocol, global 58 is shown as "Output 58".
        shown.name = output->name.isEmpty() ? QStringLiteral("Output %1").arg(output->globalName) : output->name;
        shown.frame = output->frame();
        displays.push_back(shown);
        if (output->xdgOutput)
            zxdg_output_v1_destroy(output->xdgOutput);
        wl_output_destroy(output->output);
    }
    if (state.xdgOutputManager)
        zxdg_output_manager_v1_destroy(state.xdgOutputManager);
    wl_registry_destroy(registry);
    // Read before the disconnect, which frees the display.
    const int error = wl_display_get_error(display);
    wl_display_disconnect(display);
    if (!ok)
        return Error{QStringLiteral("the Wayland display closed the connection (error %1)").arg(error)};
    return displays;
}

} // namespace quorvel
