/*
 * Runs a chain of D-Bus calls that ends in a PipeWire descriptor, with m_step saying which answer
 * is awaited. open() checks the bus and starts with CreateSession; call() subscribes to a request
 * object and sends, and onResponse() takes that object's answer, advances m_step and sends the
 * next call. openRemote() takes its result from the method reply instead and hands the grant to
 * the caller. Errors along the way meet in fail(), which closes what is open before it reports.
 */
#include "services/capture/wayland/PortalScreenCast.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include <atomic>

namespace quorvel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString kObjectPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString kScreenCast = QStringLiteral("org.freedesktop.portal.ScreenCast");
const QString kRequest = QStringLiteral("org.freedesktop.portal.Request");
const QString kSession = QStringLiteral("org.freedesktop.portal.Session");
// Qt matches these strings against the slots at run time, so they must change together with the
// declarations in the class. Qt fills the trailing QDBusMessage with the signal message itself,
// which gives onResponse() the path it came from.
const char *const kResponseSlot = SLOT(onResponse(uint, QVariantMap, QDBusMessage));
const char *const kClosedSlot = SLOT(onSessionClosed(QVariantMap));

// The uint type matters: QtDBus picks the wire type from the QVariant's type, and an int would go
// out as "i" instead of "u".
constexpr uint kPersistUntilRevoked = 2;
constexpr uint kResponseCancelled = 1;

// Handle tokens name the request and session objects the portal makes for us;
// they must be unique on this connection.
QString newHandleToken()
{
    // Shared by all instances, which may run on different threads. With process id 1234 the first
    // token is quorvel1234_1.
    static std::atomic<quint64> counter{0};
    return QStringLiteral("quorvel%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
}

// Reads a D-Bus pair of ints; anything else, a missing property included, gives QPoint(0, 0),
// which firstStream() takes as no size.
QPoint pairOf(const QVariant &value)
{
    if (!value.canConvert<QDBusArgument>())
        return {};
    // Must be const: the const beginStructure() and endStructure() of QDBusArgument read, while
    // the non-const ones write.
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("(ii)"))
        return {};
    int first = 0;
    int second = 0;
    argument.beginStructure();
    argument >> first >> second;
    argument.endStructure();
    return QPoint(first, second);
}

// The first stream of Start's "streams" (a(ua{sv})): its node and where it sits.
std::optional<std::pair<std::uint32_t, QRect>> firstStream(const QVariant &streams)
{
    if (!streams.canConvert<QDBusArgument>())
        return std::nullopt;
    const QDBusArgument argument = streams.value<QDBusArgument>();
    if (argument.currentSignature() != QLatin1String("a(ua{sv})"))
        return std::nullopt;
    std::optional<std::pair<std::uint32_t, QRect>> first;
    argument.beginArray();
    while (!argument.atEnd()) {
        uint node = 0;
        QVariantMap properties;
        argument.beginStructure();
        argument >> node >> properties;
        argument.endStructure();
        // Later entries are still extracted in full, because that is what moves the cursor on to
        // the end of the array.
        if (first)
            continue;
        // Size (2560, 1440) with position (1920, 0) gives QRect(1920, 0, 2560, 1440). Without a
        // positive size the area is an empty QRect but the node is still returned; without a
        // position the origin is (0, 0).
        const QPoint size = pairOf(properties.value(QStringLiteral("size")));
        const QRect area = size.x() > 0 && size.y() > 0
                               ? QRect(pairOf(properties.value(QStringLiteral("position"))), QSize(size.x(), size.y()))
                               : QRect();
        first = std::make_pair(std::uint32_t(node), area);
    }
    argument.endArray();
    return first;
}

// Accepts the handle as an object path or as a plain string, whichever type the variant holds.
QString handleText(const QVariant &value)
{
    if (value.canConvert<QDBusObjectPath>() && value.userType() == qMetaTypeId<QDBusObjectPath>())
        return value.value<QDBusObjectPath>().path();
    return value.toString();
}

} // namespace

PortalScreenCast::PortalScreenCast(QObject *parent) : QObject(parent) {}

PortalScreenCast::~PortalScreenCast()
{
    close();
}

void PortalScreenCast::open(const QString &restoreToken, Done done)
{
    m_done = std::move(done);
    m_restoreToken = restoreToken;
    m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected()) {
        fail(CaptureError::streamFailed(
            QStringLiteral("the session bus cannot be reached (%1)").arg(m_bus->lastError().message())));
        return;
    }
    // The last step receives a descriptor; checking here fails before the user is asked anything.
    if (!(m_bus->connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
        fail(CaptureError::streamFailed(QStringLiteral("the session bus cannot pass the PipeWire connection")));
        return;
    }
    m_step = Step::createSession;
    call(QStringLiteral("CreateSession"), {}, {{QStringLiteral("session_handle_token"), newHandleToken()}});
}

void PortalScreenCast::call(const QString &method, const QList<QVariant> &arguments, QVariantMap options)
{
    // The answer comes as a Response signal of a request object whose path the
    // handle token fixes; listen before asking, so an early answer is not lost.
    const QString token = newHandleToken();
    options.insert(QStringLiteral("handle_token"), token);
    // Bus name ":1.42" becomes "1_42", so token quorvel1234_2 gives the path
    // /org/freedesktop/portal/desktop/request/1_42/quorvel1234_2.
    QString sender = m_bus->baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    watchRequest(QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token));

    QDBusMessage message = QDBusMessage::createMethodCall(kService, kObjectPath, kScreenCast, method);
    message.setArguments(QList<QVariant>(arguments) << options);
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message), this);
    // Callers set m_step before call(), so this copy names the step the request belongs to. A
    // reply that comes after the Response, or after close(), finds another step and is ignored;
    // otherwise it could subscribe again to a request already answered.
    const Step step = m_step;
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, method, step] {
        watcher->deleteLater();
        if (m_step != step)
            return;
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (reply.isError()) {
            fail(CaptureError::streamFailed(
                QStringLiteral("the desktop portal refused %1 (%2)").arg(method, reply.error().message())));
            return;
        }
        // Portals older than the handle token choose the path themselves.
        const QString path = reply.value().path();
        if (path != m_requestPath)
            watchRequest(path);
    });
}

void PortalScreenCast::watchRequest(const QString &path)
{
    unwatchRequest();
    m_requestPath = path;
    m_bus->connect(kService, path, kRequest, QStringLiteral("Response"), this, kResponseSlot);
}

void PortalScreenCast::unwatchRequest()
{
    if (m_requestPath.isEmpty())
        return;
    m_bus->disconnect(kService, m_requestPath, kRequest, QStringLiteral("Response"), this, kResponseSlot);
    m_requestPath.clear();
}

void PortalScreenCast::onResponse(uint code, const QVariantMap &results, const QDBusMessage &message)
{
    // Drops an answer to a request no longer awaited; once m_requestPath is cleared, a repeat of
    // the same answer is dropped as well.
    if (message.path() != m_requestPath)
        return;
    // Has to come before the switch: the cases set up the next request through call(), and
    // clearing afterwards would drop that subscription. It also keeps fail() from sending Close to
    // an answered request.
    unwatchRequest();
    switch (m_step) {
    case Step::createSession:
        if (code != 0) {
            fail(CaptureError::streamFailed(
                QStringLiteral("the desktop portal did not open a screen-cast session (answer %1)").arg(code)));
            return;
        }
        m_sessionHandle = handleText(results.value(QStringLiteral("session_handle")));
        // An ill-formed path becomes empty in QDBusObjectPath and so fails the prefix test. The
        // handle is cleared before fail() so that close() sends nothing to it.
        if (m_sessionHandle.isEmpty() || !QDBusObjectPath(m_sessionHandle).path().startsWith(kObjectPath)) {
            m_sessionHandle.clear();
            fail(CaptureError::streamFailed(QStringLiteral("the desktop portal opened no usable session")));
            return;
        }
        // From here on the portal can end the session between steps, and onSessionClosed() then
        // fails the open().
        m_bus->connect(kService, m_sessionHandle, kSession, QStringLiteral("Closed"), this, kClosedSlot);
        m_step = Step::selectSources;
        {
            QVariantMap options{{QStringLiteral("types"), kMonitorSource},
                                {QStringLiteral("multiple"), false},
                                {QStringLiteral("persist_mode"), kPersistUntilRevoked}};
            if (!m_restoreToken.isEmpty())
                options.insert(QStringLiteral("restore_token"), m_restoreToken);
            call(QStringLiteral("SelectSources"), {QVariant::fromValue(QDBusObjectPath(m_sessionHandle))}, options);
        }
        return;
    case Step::selectSources:
        if (code == kResponseCancelled) {
            fail(CaptureError::notAuthorized());
            return;
        }
        if (code != 0) {
            fail(CaptureError::streamFailed(
                QStringLiteral("the desktop portal could not select a monitor (answer %1)").arg(code)));
            return;
        }
        m_step = Step::start;
        call(QStringLiteral("Start"), {QVariant::fromValue(QDBusObjectPath(m_sessionHandle)), QString()}, {});
        return;
    case Step::start: {
        if (code == kResponseCancelled) {
            fail(CaptureError::notAuthorized());
            return;
        }
        if (code != 0) {
            fail(CaptureError::streamFailed(
                QStringLiteral("the desktop portal could not start the screen cast (answer %1)").arg(code)));
            return;
        }
        const auto stream = firstStream(results.value(QStringLiteral("streams")));
        if (!stream) {
            fail(CaptureError::streamFailed(QStringLiteral("the desktop portal started no stream")));
            return;
        }
        m_grant.sessionHandle = m_sessionHandle;
        m_grant.nodeId = stream->first;
        m_grant.area = stream->second;
        m_grant.restoreToken = results.value(QStringLiteral("restore_token")).toString();
        m_step = Step::openRemote;
        openRemote();
        return;
    }
    case Step::idle:
    case Step::openRemote:
    case Step::granted:
    case Step::closed:
        return;
    }
}

// Bypasses call() because this method has no request object: the descriptor is in the reply
// itself.
void PortalScreenCast::openRemote()
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kService, kObjectPath, kScreenCast, QStringLiteral("OpenPipeWireRemote"));
    message << QVariant::fromValue(QDBusObjectPath(m_sessionHandle)) << QVariantMap();
    auto *watcher = new QDBusPendingCallWatcher(m_bus->asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        // The session may have ended while the reply was under way; its descriptor is then
        // released along with the watcher.
        if (m_step != Step::openRemote)
            return;
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
        if (reply.isError() || !reply.value().isValid()) {
            fail(CaptureError::streamFailed(QStringLiteral("the desktop portal did not open the PipeWire connection (%1)")
                                                .arg(reply.error().message())));
            return;
        }
        m_grant.remote = reply.value();
        m_step = Step::granted;
        // Taken out and reset explicitly, since a moved-from std::function has an unspecified
        // value. The callback runs last, with m_step already at granted, so it may call close()
        // itself.
        Done done = std::move(m_done);
        m_done = nullptr;
        // The grant leaves with its descriptor: a copy kept here would hold the
        // PipeWire connection open, and the server keeps a client's stream
        // alive while its connection lives.
        PortalScreenCastGrant grant = std::move(m_grant);
        m_grant = PortalScreenCastGrant();
        if (done)
            done(std::move(grant));
    });
}

void PortalScreenCast::onSessionClosed(const QVariantMap &details)
{
    Q_UNUSED(details);
    if (m_sessionHandle.isEmpty())
        return;
    m_bus->disconnect(kService, m_sessionHandle, kSession, QStringLiteral("Closed"), this, kClosedSlot);
    m_sessionHandle.clear(); // already closed: nothing to close later
    const bool wasGranted = m_step == Step::granted;
    // Before the grant the caller is still waiting on m_done; afterwards that callback is spent
    // and m_onClosed carries the news.
    if (!wasGranted) {
        fail(CaptureError::streamFailed(QStringLiteral("the desktop portal closed the session")));
        return;
    }
    m_step = Step::closed;
    if (m_onClosed)
        m_onClosed();
}

void PortalScreenCast::fail(const CaptureError &error)
{
    // Taken first because close() resets m_done. Calling it after close() means the caller finds
    // the session ended and may call close() again without effect.
    Done done = std::move(m_done);
    close();
    if (done)
        done(error);
}

void PortalScreenCast::close()
{
    m_done = nullptr;
    if (!m_bus) {
        m_step = Step::closed;
        return;
    }
    // The portal drops a request or session whose owner leaves the bus, but the
    // bus stays: close them now so no dialog or cast outlives the capture.
    if (!m_requestPath.isEmpty() && m_step != Step::granted) {
        m_bus->send(QDBusMessage::createMethodCall(kService, m_requestPath, kRequest, QStringLiteral("Close")));
        unwatchRequest();
    }
    if (!m_sessionHandle.isEmpty()) {
        m_bus->disconnect(kService, m_sessionHandle, kSession, QStringLiteral("Closed"), this, kClosedSlot);
        m_bus->send(QDBusMessage::createMethodCall(kService, m_sessionHandle, kSession, QStringLiteral("Close")));
        m_sessionHandle.clear();
    }
    m_step = Step::closed;
}

} // namespace quorvel
