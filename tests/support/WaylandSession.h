#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// A private headless Wayland desktop for one test process, with screen casting
// through the desktop portal: its own D-Bus session bus, sway on the headless
// backend with one output "HEADLESS-1" (software rendering, no input devices),
// PipeWire and WirePlumber, xdg-desktop-portal-wlr and xdg-desktop-portal. Every
// XDG folder of these programs lives in a temporary folder of the session.
//
// The constructor starts everything and sets WAYLAND_DISPLAY (an absolute socket
// path) and DBUS_SESSION_BUS_ADDRESS for the calling process, so set it up before
// the first use of QDBusConnection::sessionBus(). Every program dies with the
// test process, even when that crashes.
//
// The portal's consent is a file the chooser reads: grant (the output's name) or
// refuse (nothing), as a user would in the dialog.
//
// sway refuses to run as root; as root it runs inside a user namespace of its
// own, or, where none may be made (a container's default seccomp filter), as the
// unprivileged user "nobody". Where neither is allowed, isAvailable() is false and
// skipReason() says why: the only case in which a test may skip.
// QUORVEL_WAYLAND_NO_USERNS=1 takes the second way even where the first works.
class WaylandSession {
public:
    struct Options {
        QSize outputSize{1920, 1080};
        bool grantConsent = true;
    };

    explicit WaylandSession(Options options);
    WaylandSession() : WaylandSession(Options{}) {}
    ~WaylandSession();
    WaylandSession(const WaylandSession &) = delete;
    WaylandSession &operator=(const WaylandSession &) = delete;

    bool isAvailable() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }
    bool isRunning() const { return m_running; }
    QString error() const { return m_error; }

    QString outputName() const { return QStringLiteral("HEADLESS-1"); }
    QSize outputSize() const { return m_options.outputSize; }
    // The compositor's socket, an absolute path (what WAYLAND_DISPLAY holds).
    QByteArray waylandDisplay() const { return m_waylandDisplay; }
    QByteArray busAddress() const { return m_busAddress; }

    // What the portal's chooser answers from now on.
    void setConsent(bool grant);

    // Stops and resumes the compositor (SIGSTOP, SIGCONT): while it is stopped no
    // picture changes and none is sent, however busy the machine.
    void pauseCompositor(bool paused);

    // Kills the portal's screen-cast back-end as a crash would; PipeWire drops
    // the node of every cast it served. restartScreenCastBackend() brings it back.
    void killScreenCastBackend();
    bool restartScreenCastBackend();

    // The programs of the session by name ("sway", "pipewire", …) and process id,
    // for the benchmark's CPU figures.
    std::vector<std::pair<QString, qint64>> processes() const;

private:
    struct Child {
        QString name;
        std::unique_ptr<QProcess> process;
    };
    // How sway runs when the tests run as root.
    enum class Confinement { none, userNamespace, unprivilegedUser };

    bool start();
    QProcess *launch(const QString &name, const QString &program, const QStringList &arguments,
                     const QStringList &extraEnvironment, Confinement confinement = Confinement::none);
    bool startScreenCastBackend();
    bool waitForBusName(const QString &name, int timeoutMs);
    bool waitForFile(const QString &path, const QString &what, int timeoutMs);
    QString logTail(const QString &name) const;
    void stopAll();

    Options m_options;
    Confinement m_swayConfinement = Confinement::none;
    QTemporaryDir m_dir;
    QString m_runtime;
    QByteArray m_waylandDisplay;
    QByteArray m_busAddress;
    QByteArray m_savedWaylandDisplay;
    QByteArray m_savedBusAddress;
    QProcessEnvironment m_environment;
    std::vector<Child> m_children;
    bool m_running = false;
    QString m_error;
    QString m_skipReason;
};
