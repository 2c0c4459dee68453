#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

// Calls an action on a timer: while it runs, it waits one interval, then calls
// the action when auto-capture is enabled and no earlier call is still busy, and
// repeats. The next wait starts when the action has finished, so calls never
// overlap. It knows nothing of what the action does (the session passes its
// snapshot save). Main thread only; the action's own work may run elsewhere.
class AutoCaptureService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)

public:
    struct Config {
        bool enabled = false;
        // Seconds before each call; held to 1…300 when used.
        double interval = 1;
    };

    using ConfigProvider = std::function<Config()>;
    // Started on the main thread; the call counts as busy until the future has
    // finished (or was cancelled). An invalid future counts as finished at once.
    using Action = std::function<QFuture<void>()>;

    // `second` is how long one second of the interval lasts; tests shorten it.
    explicit AutoCaptureService(QObject *parent = nullptr,
                                std::chrono::nanoseconds second = std::chrono::seconds(1));
    ~AutoCaptureService() override;

    // Stops any running loop, then starts a new one whose first call comes one
    // full interval from now. The provider is asked before every wait.
    void start(ConfigProvider configProvider, Action action);
    // Ends the loop: no later call is made. An action already under way is not
    // interrupted, and the service stays busy until it finishes, so a loop
    // started meanwhile makes no call that would overlap it.
    void stop();

    bool isRunning() const { return m_running; }
    bool isBusy() const { return m_busy; }

    // The wait for an interval in seconds: 300 above 300, otherwise at least 1;
    // not a number gives 1. Whole nanoseconds, truncated.
    static std::chrono::nanoseconds sleepDuration(double interval);

signals:
    void isRunningChanged(bool running);
    void isBusyChanged(bool busy);

private:
    void beginPass(quint64 loop);
    void wake(quint64 loop);
    void actionFinished();
    void setRunning(bool running);
    void setBusy(bool busy);

    const std::chrono::nanoseconds m_second;
    bool m_running = false;
    bool m_busy = false;
    // The number of the loop that may act; each start takes a new one, and a
    // superseded loop's timer or finished action changes nothing.
    quint64 m_loop = 0;
    ConfigProvider m_configProvider;
    Action m_action;
    // The `enabled` read before the wait under way: it decides the call after it.
    bool m_enabledForPass = false;
    QTimer m_sleep;
    // Watches the action in flight; it outlives the loop that started it.
    std::unique_ptr<QFutureWatcher<void>> m_inFlight;
    quint64 m_inFlightLoop = 0;
};

} // namespace quorvel
