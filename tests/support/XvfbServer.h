#pragma once

#include <QByteArray>
#include <QString>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// A private X server for one test: Xvfb on a display number of its own choosing
// (-displayfd picks a free one, so tests may run in parallel), 1920 × 1080 at 24
// bits, no TCP. It is ready when the constructor returns; the destructor stops
// it. Xvfb also dies with the test process, even when that crashes.
//
//     XvfbServer xvfb;
//     QVERIFY2(xvfb.isRunning(), qPrintable(xvfb.error()));
//     ScreenCaptureManager manager(xvfb.displayName());
class XvfbServer {
public:
    explicit XvfbServer(const QByteArray &screenGeometry = "1920x1080x24",
                        std::chrono::milliseconds startTimeout = std::chrono::seconds(20))
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            m_error = QStringLiteral("pipe failed");
            return;
        }
        const pid_t parent = getpid();
        m_pid = fork();
        if (m_pid < 0) {
            m_error = QStringLiteral("fork failed");
            close(fds[0]);
            close(fds[1]);
            return;
        }
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent)
                _exit(127);
            // The write end must survive exec: Xvfb writes its display number to it
            // once it accepts connections.
            const int writeFd = dup(fds[1]);
            const int devNull = open("/dev/null", O_RDWR);
            if (devNull >= 0) {
                dup2(devNull, STDIN_FILENO);
                dup2(devNull, STDOUT_FILENO);
                if (qEnvironmentVariableIsEmpty("QUORVEL_XVFB_LOG"))
                    dup2(devNull, STDERR_FILENO);
            }
            const std::string fdText = std::to_string(writeFd);
            execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", screenGeometry.constData(),
                   "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        m_displayName = readDisplayNumber(fds[0], startTimeout);
        close(fds[0]);
        if (m_displayName.isEmpty())
            stop();
    }

    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer &) = delete;
    XvfbServer &operator=(const XvfbServer &) = delete;

    bool isRunning() const { return m_pid > 0 && !m_displayName.isEmpty(); }
    // ":N", for xcb_connect or $DISPLAY.
    QByteArray displayName() const { return m_displayName; }
    QString error() const { return m_error; }
    // The server's process, for measuring what it costs.
    pid_t pid() const { return m_pid; }

    // Ends the server at once, as a crash or a closed session would.
    void kill()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }

    void stop()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGTERM);
        for (int i = 0; i < 100; ++i) {
            if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return;
            }
            usleep(20000);
        }
        kill();
    }

private:
    QByteArray readDisplayNumber(int fd, std::chrono::milliseconds timeout)
    {
        QByteArray text;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!text.endsWith('\n')) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                m_error = QStringLiteral("Xvfb did not start within %1 ms").arg(timeout.count());
                return QByteArray();
            }
            pollfd p{fd, POLLIN, 0};
            const int ready = poll(&p, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                continue;
            char buffer[32];
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) {
                m_error = QStringLiteral("Xvfb exited before it was ready (is the xvfb package installed? "
                                         "set QUORVEL_XVFB_LOG=1 to see its messages)");
                return QByteArray();
            }
            text.append(buffer, n);
        }
        return ':' + text.trimmed();
    }

    pid_t m_pid = -1;
    QByteArray m_displayName;
    QString m_error;
};
