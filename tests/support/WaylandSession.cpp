/*
 * Builds a chain of helper programs inside one temporary folder and tears it down again. The
 * constructor first settles how sway may run, then start() launches each program through launch()
 * and waits for its socket file or bus name wherever a later one depends on it. Those launches
 * share m_environment, which gains the Wayland socket's name halfway through, so the order of
 * steps in start() matters. m_children owns the processes, and the signalling, crash and shutdown
 * methods work by walking that list. Failures end up in m_error, usually with the end of the
 * program's log.
 */
#include "support/WaylandSession.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <grp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

namespace {

// Applies to each wait separately. start() makes five such waits in turn (bus, sway, PipeWire,
// back-end, portal), so they can add up to 150 s.
constexpr int kStartTimeoutMs = 30000;

// Serves as both user id and group id, here and in the chown of the runtime folder.
constexpr uid_t kNobody = 65534;

// Whether a child of this process may take the confinement `change` makes.
bool childMay(bool (*change)())
{
    // The trial runs in a forked child because neither change can be undone: a process that gave
    // up root to test it could not return. The fork also has a single thread, which
    // unshare(CLONE_NEWUSER) demands. `_exit` keeps the child from running the parent's exit
    // handlers or flushing its copied stdio buffers.
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0)
        _exit(change() ? 0 : 1);
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return false;
    // A child killed by a signal, as some seccomp filters do on a forbidden call, counts as a no,
    // just like exit code 1.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// No uid map is written afterwards, so inside the namespace the process sees the overflow uid
// instead of 0, while files owned by the outer user still count as its own.
bool enterUserNamespace()
{
    return unshare(CLONE_NEWUSER) == 0;
}

// The order is fixed: setgroups() and setgid() need the privilege that setuid() gives away, so the
// user id has to change last.
bool becomeNobody()
{
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Qt keeps bus connections in a process-wide table by name, and connecting under a name in use
// returns the existing connection. A fresh number per call keeps a second session from being
// handed the first one's bus.
QString busConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("quorvel-wayland-session-%1").arg(++counter);
}

} // namespace

WaylandSession::WaylandSession(Options options) : m_options(options), m_dir(QStringLiteral("/tmp/quorvel-wl-XXXXXX"))
{
    // QUORVEL_WAYLAND_KEEP=1 keeps the folder with every program's log.
    m_dir.setAutoRemove(qEnvironmentVariableIsEmpty("QUORVEL_WAYLAND_KEEP"));
    // This sets m_error but no skip reason, so isAvailable() stays true and a test fails here
    // instead of skipping.
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("cannot make a temporary folder: %1").arg(m_dir.errorString());
        return;
    }
    if (geteuid() == 0) {
        // An ordinary user passes over this whole block and keeps Confinement::none. For root the
        // namespace comes first, and becoming nobody is tried only if that is refused or switched
        // off; setting the variable to an empty string does not switch it off.
        if (qEnvironmentVariableIsEmpty("QUORVEL_WAYLAND_NO_USERNS") && childMay(enterUserNamespace))
            m_swayConfinement = Confinement::userNamespace;
        else if (childMay(becomeNobody))
            m_swayConfinement = Confinement::unprivilegedUser;
        else {
            m_skipReason = QStringLiteral(
                "sway refuses to run as root, and this root process may neither make a user namespace nor "
                "switch to the user nobody: the headless Wayland session cannot start");
            return;
        }
    }
    // Has to come before start(), which overwrites both variables as its last step.
    m_savedWaylandDisplay = qgetenv("WAYLAND_DISPLAY");
    m_savedBusAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    m_running = start();
    if (!m_running)
        stopAll();
}

WaylandSession::~WaylandSession()
{
    // The programs must be gone before the members are destroyed, since m_dir then removes the
    // folder they work in.
    stopAll();
    if (m_savedWaylandDisplay.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    else
        qputenv("WAYLAND_DISPLAY", m_savedWaylandDisplay);
    if (m_savedBusAddress.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedBusAddress);
}

bool WaylandSession::start()
{
    const QString root = m_dir.path();
    QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_runtime = root + QStringLiteral("/run");
    for (const char *folder : {"run", "home", "config", "data", "cache", "state"})
        QDir(root).mkpath(QString::fromLatin1(folder));
    QFile::setPermissions(m_runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Opens the root folder from mode 0700 to 0711: nobody can pass through to a path it knows but
    // cannot list the folder. The runtime folder keeps 0700 and changes owner instead.
    if (m_swayConfinement == Confinement::unprivilegedUser) {
        // sway, as nobody, reads its configuration and makes its sockets in the
        // runtime folder; everything else runs as root and may use both anyway.
        QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                        QFileDevice::ExeGroup | QFileDevice::ExeOther);
        if (chown(m_runtime.toLocal8Bit().constData(), kNobody, kNobody) != 0) {
            m_error = QStringLiteral("cannot hand the runtime folder to nobody");
            return false;
        }
    }

    m_environment = QProcessEnvironment::systemEnvironment();
    // Values inherited from the developer's own desktop would lead the programs to that desktop's
    // display or PipeWire. WAYLAND_DISPLAY returns further down, once sway has made its socket.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "LD_PRELOAD", "PIPEWIRE_REMOTE", "PIPEWIRE_RUNTIME_DIR",
                             "XDG_CONFIG_DIRS_OVERRIDE", "SWAYSOCK", "I3SOCK"})
        m_environment.remove(QString::fromLatin1(name));
    m_environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    m_environment.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    m_environment.insert(QStringLiteral("XDG_STATE_HOME"), root + QStringLiteral("/state"));
    m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
    m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));

    // With a root such as /tmp/quorvel-wl-Ab12Cd this path has 30 characters; Linux limits a
    // socket path to 108 bytes, so a much deeper root would not work.
    const QString busPath = m_runtime + QStringLiteral("/bus");
    m_busAddress = "unix:path=" + busPath.toUtf8();
    m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(m_busAddress));
    launch(QStringLiteral("dbus-daemon"), QStringLiteral("dbus-daemon"),
           {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--address=") + QString::fromUtf8(m_busAddress)},
           {});
    if (!waitForFile(busPath, QStringLiteral("dbus-daemon"), kStartTimeoutMs))
        return false;

    QFile config(root + QStringLiteral("/sway.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write sway's configuration");
        return false;
    }
    config.write(QStringLiteral("output HEADLESS-1 mode %1x%2\n"
                                "default_border none\n"
                                "default_floating_border none\n"
                                "xwayland disable\n")
                     .arg(m_options.outputSize.width())
                     .arg(m_options.outputSize.height())
                     .toUtf8());
    config.close();
    launch(QStringLiteral("sway"), QStringLiteral("sway"), {QStringLiteral("-c"), config.fileName()},
           {QStringLiteral("WLR_BACKENDS=headless"), QStringLiteral("WLR_RENDERER=pixman"),
            QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"), QStringLiteral("WLR_HEADLESS_OUTPUTS=1")},
           m_swayConfinement);
    // sway picks the socket's name itself, so the folder is searched for it. QDir::System is
    // needed because sockets are not listed as ordinary files, and the suffix test passes over the
    // lock that sits beside the socket, such as wayland-1.lock for wayland-1.
    QString socket;
    QElapsedTimer timer;
    timer.start();
    while (socket.isEmpty() && timer.elapsed() < kStartTimeoutMs) {
        for (const QString &name : QDir(m_runtime).entryList({QStringLiteral("wayland-*")}, QDir::System)) {
            if (!name.endsWith(QStringLiteral(".lock")))
                socket = name;
        }
        if (socket.isEmpty()) {
            // back() is sway only because its launch() was the last one; another launch between
            // there and here would make this look at the wrong program.
            if (m_children.back().process->state() == QProcess::NotRunning) {
                m_error = QStringLiteral("sway exited: %1").arg(logTail(QStringLiteral("sway")));
                return false;
            }
            QThread::msleep(20);
        }
    }
    if (socket.isEmpty()) {
        m_error = QStringLiteral("sway made no Wayland socket within %1 s: %2")
                      .arg(kStartTimeoutMs / 1000)
                      .arg(logTail(QStringLiteral("sway")));
        return false;
    }
    // The children get the bare name, for example wayland-1, which libwayland resolves against
    // their XDG_RUNTIME_DIR. The test process keeps its own XDG_RUNTIME_DIR and therefore needs
    // the absolute path.
    m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), socket);
    m_waylandDisplay = (m_runtime + QLatin1Char('/') + socket).toUtf8();

    launch(QStringLiteral("pipewire"), QStringLiteral("pipewire"), {}, {});
    if (!waitForFile(m_runtime + QStringLiteral("/pipewire-0"), QStringLiteral("pipewire"), kStartTimeoutMs))
        return false;
    // Without a session manager nothing links the cast to its reader: the stream
    // stays paused.
    launch(QStringLiteral("wireplumber"), QStringLiteral("wireplumber"), {}, {});

    setConsent(m_options.grantConsent);
    QFile backendConfig(root + QStringLiteral("/xdpw.conf"));
    if (!backendConfig.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the portal back-end's configuration");
        return false;
    }
    // The chooser command runs `cat` anew for each question, so setConsent() takes effect without
    // restarting the back-end.
    backendConfig.write(QStringLiteral("[screencast]\nchooser_type=simple\nchooser_cmd=cat %1/consent\n")
                            .arg(root)
                            .toUtf8());
    backendConfig.close();
    // Returns only once the back-end owns its bus name, so the portal launched next starts with it
    // already present.
    if (!startScreenCastBackend())
        return false;

    launch(QStringLiteral("xdg-desktop-portal"), QStringLiteral("/usr/libexec/xdg-desktop-portal"),
           {QStringLiteral("--replace")}, {});
    if (!waitForBusName(QStringLiteral("org.freedesktop.portal.Desktop"), kStartTimeoutMs))
        return false;

    // Reached only when everything is up: a failed start leaves the calling process's variables
    // untouched. The children are unaffected, as they were given m_environment.
    qputenv("WAYLAND_DISPLAY", m_waylandDisplay);
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_busAddress);
    return true;
}

// Shared by the first start and by restarts. It relies on the xdpw.conf that start() wrote, and a
// restarted back-end reads that same file.
bool WaylandSession::startScreenCastBackend()
{
    // Without a GPU, sway announces no DMA-BUF format for screen copies, and this
    // back-end then refuses every cast; the preload library announces a linear
    // one, after which the frames still travel as shared memory.
    launch(QStringLiteral("xdg-desktop-portal-wlr"), QStringLiteral("/usr/libexec/xdg-desktop-portal-wlr"),
           {QStringLiteral("-c"), m_dir.path() + QStringLiteral("/xdpw.conf"), QStringLiteral("-l"),
            QStringLiteral("DEBUG")},
           {QStringLiteral("LD_PRELOAD=") + QStringLiteral(QUORVEL_SCREENCOPY_PRELOAD)});
    return waitForBusName(QStringLiteral("org.freedesktop.impl.portal.desktop.wlr"), kStartTimeoutMs);
}

void WaylandSession::setConsent(bool grant)
{
    // Granting writes "HEADLESS-1" and a newline; refusing leaves a file of zero bytes, so `cat`
    // prints nothing and no output is chosen.
    QFile consent(m_dir.path() + QStringLiteral("/consent"));
    if (consent.open(QIODevice::WriteOnly | QIODevice::Truncate))
        consent.write(grant ? outputName().toUtf8() + '\n' : QByteArray());
}

void WaylandSession::pauseCompositor(bool paused)
{
    for (const Child &child : m_children) {
        if (child.name == QStringLiteral("sway"))
            ::kill(pid_t(child.process->processId()), paused ? SIGSTOP : SIGCONT);
    }
}

void WaylandSession::killScreenCastBackend()
{
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        if (it->name == QStringLiteral("xdg-desktop-portal-wlr")) {
            it->process->kill();
            // Reaps the killed process before its QProcess is destroyed by the erase. Dropping the
            // entry also lets a restart append a new one without leaving a dead namesake in the
            // list.
            it->process->waitForFinished(5000);
            // Erasing invalidates `it`, so the loop must not go on after this.
            m_children.erase(it);
            return;
        }
    }
}

bool WaylandSession::restartScreenCastBackend()
{
    return startScreenCastBackend();
}

std::vector<std::pair<QString, qint64>> WaylandSession::processes() const
{
    std::vector<std::pair<QString, qint64>> found;
    for (const Child &child : m_children)
        found.emplace_back(child.name, child.process->processId());
    return found;
}

QProcess *WaylandSession::launch(const QString &name, const QString &program, const QStringList &arguments,
                                 const QStringList &extraEnvironment, Confinement confinement)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = m_environment;
    // Splits at the first '=' only, so a value may itself contain one: "A=b=c" sets A to "b=c". An
    // entry replaces an inherited value of that name, in this child's copy alone.
    for (const QString &entry : extraEnvironment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(m_dir.path());
    process->setStandardInputFile(QProcess::nullDevice());
    // Both streams append to one file, so neither overwrites the other and a relaunched program
    // adds to its earlier log. Writing to a file also means no pipe can fill up and block the
    // child while the test is not reading.
    process->setStandardOutputFile(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".log"), QIODevice::Append);
    process->setStandardErrorFile(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".log"), QIODevice::Append);
    const pid_t parent = getpid();
    // Runs in the child between fork and exec, so it should stay with plain system calls. Linux
    // sends the death signal when the thread that started the child ends, not just the process, so
    // the thread that launches must outlive the session.
    process->setChildProcessModifier([confinement, parent] {
        // The confinement first: changing credentials clears the death signal.
        if (confinement == Confinement::userNamespace && !enterUserNamespace())
            _exit(126);
        if (confinement == Confinement::unprivilegedUser && !becomeNobody())
            _exit(126);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // If the parent died before prctl() took effect, no signal would ever come; a changed
        // parent id reveals that, and the child leaves by itself.
        if (getppid() != parent)
            _exit(127);
    });
    process->start(program, arguments);
    // A failed start is not reported here. The child is still added to the list, and the caller's
    // wait for a file or bus name turns the failure into an error.
    process->waitForStarted(5000);
    QProcess *started = process.get();
    m_children.push_back(Child{name, std::move(process)});
    return started;
}

// `what` must be the name given to launch(), since it selects both the child to check and the log
// to quote. A program that could not be started at all is already NotRunning, which ends the wait
// at once.
bool WaylandSession::waitForFile(const QString &path, const QString &what, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFile::exists(path)) {
        for (const Child &child : m_children) {
            if (child.name == what && child.process->state() == QProcess::NotRunning) {
                m_error = QStringLiteral("%1 exited: %2").arg(what, logTail(what));
                return false;
            }
        }
        if (timer.elapsed() > timeoutMs) {
            m_error = QStringLiteral("%1 was not ready within %2 s: %3").arg(what).arg(timeoutMs / 1000).arg(logTail(what));
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

bool WaylandSession::waitForBusName(const QString &name, int timeoutMs)
{
    const QString connectionName = busConnectionName();
    bool found = false;
    {
        // Connects by address because the process's own session bus variable is not set until
        // start() succeeds. The inner block drops this object before disconnectFromBus(), as Qt
        // closes the connection only when no QDBusConnection refers to it any more.
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(m_busAddress), connectionName);
        QElapsedTimer timer;
        timer.start();
        while (bus.isConnected() && timer.elapsed() < timeoutMs) {
            if (bus.interface()->isServiceRegistered(name).value()) {
                found = true;
                break;
            }
            QThread::msleep(50);
        }
    }
    QDBusConnection::disconnectFromBus(connectionName);
    if (!found) {
        // Picks the log by the bus name: org.freedesktop.impl.portal.desktop.wlr contains "wlr"
        // and gives the back-end's, org.freedesktop.portal.Desktop the portal's. Waiting for a
        // name owned by another program would need a case of its own.
        const QString owner = name.contains(QStringLiteral("wlr")) ? QStringLiteral("xdg-desktop-portal-wlr")
                                                                   : QStringLiteral("xdg-desktop-portal");
        m_error = QStringLiteral("%1 did not appear on the bus within %2 s: %3")
                      .arg(name)
                      .arg(timeoutMs / 1000)
                      .arg(logTail(owner));
    }
    return found;
}

QString WaylandSession::logTail(const QString &name) const
{
    QFile log(m_dir.path() + QLatin1Char('/') + name + QStringLiteral(".log"));
    if (!log.open(QIODevice::ReadOnly))
        return QStringLiteral("(no log)");
    const QByteArray text = log.readAll();
    // Keeps the last 1500 bytes, or the whole log if it is shorter: 4000 bytes are quoted from
    // byte 2500 on. The cut may split a UTF-8 character, which then decodes to a replacement mark.
    return QString::fromUtf8(text.right(1500)).trimmed();
}

void WaylandSession::stopAll()
{
    // The portal and its back-end first, the compositor and the bus last.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        it->process->terminate();
    // All programs have had their SIGTERM by now, so they shut down side by side and these waits
    // overlap. A sway still stopped by pauseCompositor() cannot act on SIGTERM; SIGKILL ends it
    // after the 3 s.
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it) {
        if (!it->process->waitForFinished(3000)) {
            it->process->kill();
            it->process->waitForFinished(3000);
        }
    }
    // With the list empty, a second call does nothing, as when the destructor follows a failed
    // start.
    m_children.clear();
    m_running = false;
}
