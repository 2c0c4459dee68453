/*
 * Forwards capture calls to an X11 or a Wayland manager once a shared future has settled which one
 * to use. startStream and availableDisplays chain on that future and continue on this object's
 * thread, where backend() creates the chosen manager on first use. stopStream and isRunning do not
 * wait; they act on the choice remembered so far. A generation number tells a waiting start that a
 * later start or stop has overtaken it.
 */
#include "services/capture/DesktopCaptureSource.h"

#include "services/capture/CaptureError.h"
#include "services/capture/ScreenCaptureManager.h"
#include "services/capture/wayland/PortalScreenCast.h"
#include "services/capture/wayland/WaylandScreenCaptureManager.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QtConcurrent/QtConcurrent>

namespace quorvel {

namespace {

constexpr int kPortalAnswerMs = 5000;

} // namespace

DesktopCaptureSource::DesktopCaptureSource(QObject *parent) : QObject(parent) {}

DesktopCaptureSource::~DesktopCaptureSource() = default;

// The local static is initialised once even with concurrent callers, so detection runs a single
// time on a pool thread and later callers share its future.
QFuture<DesktopCaptureSource::Kind> DesktopCaptureSource::kind()
{
    // An X11 session never touches the session bus: connecting to it can block
    // without end (a bus that accepts and never answers, or one being
    // auto-launched), and the displays are listed only after this is decided.
    static const QFuture<Kind> decided = QtConcurrent::run(
        [] { return isWaylandSession() ? detect(QDBusConnection::sessionBus()) : Kind::x11; });
    return decided;
}

bool DesktopCaptureSource::isWaylandSession()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
}

DesktopCaptureSource::Kind DesktopCaptureSource::detect(const QDBusConnection &bus)
{
    if (!isWaylandSession() || !bus.isConnected())
        return Kind::x11;
    // X11 capture in a Wayland session sees only X clients; without a portal that
    // casts monitors it is still the best there is.
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.portal.ScreenCast") << QStringLiteral("AvailableSourceTypes");
    // A timeout comes back as an error message, so a silent portal leads to X11 after five
    // seconds.
    const QDBusMessage reply = bus.call(get, QDBus::Block, kPortalAnswerMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return Kind::x11;
    // Get wraps the property in a variant, hence the double unwrapping. The value is a bit mask,
    // so a portal that offers other sources besides monitors still passes; a value that is not a
    // number gives 0 and X11.
    const uint types = reply.arguments().constFirst().value<QDBusVariant>().variant().toUInt();
    return (types & PortalScreenCast::kMonitorSource) ? Kind::wayland : Kind::x11;
}

ScreenCaptureSource &DesktopCaptureSource::backend(Kind kind)
{
    // Remembered for stopStream and isRunning, which have no future to take the kind from.
    m_kind = kind;
    if (kind == Kind::wayland) {
        if (!m_wayland)
            m_wayland = std::make_unique<WaylandScreenCaptureManager>();
        return *m_wayland;
    }
    if (!m_x11)
        m_x11 = std::make_unique<ScreenCaptureManager>();
    return *m_x11;
}

QFuture<Expected<std::shared_ptr<FrameStream>>> DesktopCaptureSource::startStream(const CaptureDisplay &source,
                                                                                    bool isWindow, int targetWidth,
                                                                                    bool requestPermission, double fps)
{
    using Result = Expected<std::shared_ptr<FrameStream>>;
    const std::uint64_t generation = ++m_generation;
    return kind()
        .then(this,
              [this, generation, source, isWindow, targetWidth, requestPermission, fps](Kind kind) {
                  // If this start took generation 1 and a stop made it 2 before the choice
                  // arrived, it fails here without touching a manager.
                  if (generation != m_generation) {
                      return QtFuture::makeReadyFuture<Result>(
                          CaptureError::streamFailed(
                              QStringLiteral("the capture was stopped or restarted while it was starting"))
                              .toError());
                  }
                  // Both branches return a future, so then() yields a nested one that unwrap()
                  // flattens.
                  return backend(kind).startStream(source, isWindow, targetWidth, requestPermission, fps);
              })
        .unwrap();
}

void DesktopCaptureSource::stopStream()
{
    // Bumped even when no manager exists yet, which is what cancels a start still waiting for the
    // choice.
    ++m_generation;
    if (m_kind)
        backend(*m_kind).stopStream();
}

bool DesktopCaptureSource::isRunning() const
{
    // An empty m_kind compares unequal, so before the first use this falls through to the null X11
    // pointer and gives false.
    if (m_kind == Kind::wayland)
        return m_wayland && m_wayland->isRunning();
    return m_x11 && m_x11->isRunning();
}

QFuture<Expected<std::vector<CaptureDisplay>>> DesktopCaptureSource::availableDisplays()
{
    return kind().then(this, [this](Kind kind) { return backend(kind).availableDisplays(); }).unwrap();
}

} // namespace quorvel
