#pragma once

#include "services/capture/CaptureError.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QRect>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <optional>
#include <variant>

namespace quorvel {

// What the portal grants for one screen cast.
struct PortalScreenCastGrant {
    QString sessionHandle;
    std::uint32_t nodeId = 0;          // the PipeWire node that carries the picture
    QRect area;                        // the monitor in the compositor's layout; empty when the portal does not say
    QDBusUnixFileDescriptor remote;    // the PipeWire connection opened for this session
    QString restoreToken;              // empty when the portal hands out none
};

// One screen cast through the desktop portal ("org.freedesktop.portal.ScreenCast"):
// CreateSession, SelectSources for one monitor, Start (where the portal asks the
// user, unless a restore token lets it skip the question) and OpenPipeWireRemote.
// Every portal call is asynchronous, but subscribing to the portal's answers waits
// on the bus, so the object lives on a thread of its own, never the GUI thread.
class PortalScreenCast : public QObject {
    Q_OBJECT
public:
    using Result = std::variant<PortalScreenCastGrant, CaptureError>;
    using Done = std::function<void(Result)>;

    // The portal's bit for monitors among its source types ("AvailableSourceTypes").
    static constexpr uint kMonitorSource = 1;

    explicit PortalScreenCast(QObject *parent = nullptr);
    // Closes the session.
    ~PortalScreenCast() override;

    // Runs the conversation on the session bus. `done` runs once, on this
    // object's thread, with the grant or the reason there is none: notAuthorized
    // when the user refused, streamFailed otherwise. `restoreToken` empty: ask.
    void open(const QString &restoreToken, Done done);
    // Ends the conversation (an unfinished open reports nothing) or closes the
    // granted session. Harmless when there is nothing to close.
    void close();
    // Runs on this object's thread when the portal closes a granted session by
    // itself (the user stopped sharing, the compositor ended it).
    void setClosedHandler(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }

private slots:
    void onResponse(uint code, const QVariantMap &results, const QDBusMessage &message);
    void onSessionClosed(const QVariantMap &details);

private:
    enum class Step { idle, createSession, selectSources, start, openRemote, granted, closed };

    void call(const QString &method, const QList<QVariant> &arguments, QVariantMap options);
    void watchRequest(const QString &path);
    void unwatchRequest();
    void openRemote();
    void fail(const CaptureError &error);

    std::optional<QDBusConnection> m_bus;
    Step m_step = Step::idle;
    Done m_done;
    std::function<void()> m_onClosed;
    QString m_restoreToken;
    QString m_requestPath; // the Request whose Response is awaited
    QString m_sessionHandle;
    PortalScreenCastGrant m_grant;
};

} // namespace quorvel
