#include "services/dataset/AutoCaptureService.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

AutoCaptureService::AutoCaptureService(QObject *parent, std::chrono::nanoseconds second)
    : QObject(parent), m_second(second)
{
    m_sleep.setSingleShot(true);
    // Waits are whole seconds or more; a coarse timer would stretch them by up to 5 %.
    m_sleep.setTimerType(Qt::PreciseTimer);
    connect(&m_sleep, &QTimer::timeout, this, [this] { wake(m_loop); });
}

AutoCaptureService::~AutoCaptureService()
{
    if (m_inFlight)
        m_inFlight->disconnect(this);
}

void AutoCaptureService::start(ConfigProvider configProvider, Action action)
{
    stop();
    m_configProvider = std::move(configProvider);
    m_action = std::move(action);
    const quint64 loop = ++m_loop;
    setRunning(true);
    beginPass(loop);
}

void AutoCaptureService::stop()
{
    m_sleep.stop();
    // Whatever the stopped loop still has under way reports to a loop number that
    // no longer acts.
    ++m_loop;
    m_configProvider = nullptr;
    m_action = nullptr;
    setRunning(false);
}

std::chrono::nanoseconds AutoCaptureService::sleepDuration(double interval)
{
    double seconds = 1;
    if (interval > 300)
        seconds = 300;
    else if (!std::isnan(interval))
        seconds = std::max(interval, 1.0);
    return std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * 1e9));
}

void AutoCaptureService::beginPass(quint64 loop)
{
    if (loop != m_loop || !m_running)
        return;
    // Called through a copy: the provider may stop the service, which drops it.
    const ConfigProvider provider = m_configProvider;
    const Config config = provider ? provider() : Config{};
    // The provider may have stopped or restarted the service.
    if (loop != m_loop || !m_running)
        return;
    m_enabledForPass = config.enabled;
    const double seconds = double(sleepDuration(config.interval).count()) / 1e9;
    const auto wait = std::chrono::nanoseconds(static_cast<std::int64_t>(seconds * double(m_second.count())));
    m_sleep.start(std::chrono::ceil<std::chrono::milliseconds>(wait));
}

void AutoCaptureService::wake(quint64 loop)
{
    if (loop != m_loop || !m_running)
        return;
    // A call still under way (possibly from a loop stopped meanwhile) means this
    // pass makes none, as does a pass whose settings said disabled.
    if (!m_enabledForPass || m_busy || !m_action) {
        beginPass(loop);
        return;
    }
    setBusy(true);
    m_inFlightLoop = loop;
    const Action action = m_action; // the action may stop the service, which drops it
    const QFuture<void> future = action();
    if (future.isFinished()) {
        QMetaObject::invokeMethod(this, [this] { actionFinished(); }, Qt::QueuedConnection);
        return;
    }
    m_inFlight = std::make_unique<QFutureWatcher<void>>();
    connect(m_inFlight.get(), &QFutureWatcherBase::finished, this, [this] { actionFinished(); });
    m_inFlight->setFuture(future);
}

void AutoCaptureService::actionFinished()
{
    if (m_inFlight) {
        // Called from the watcher's own signal: it goes once that has returned.
        m_inFlight->disconnect(this);
        m_inFlight.release()->deleteLater();
    }
    setBusy(false);
    // The next wait starts now, after the call, for the loop that made it only.
    beginPass(m_inFlightLoop);
}

void AutoCaptureService::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit isRunningChanged(running);
}

void AutoCaptureService::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit isBusyChanged(busy);
}

} // namespace quorvel
