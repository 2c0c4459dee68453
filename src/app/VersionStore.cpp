/*
 * Turns update checks into one published status. The constructor queues the first check, and
 * refreshUpdates() and checkOnAppear() ask again through the same checker, which merges requests
 * made while it is running. Its answer reaches applyResult(), which maps the outcome to a status,
 * and setStatus() announces it.
 */
#include "app/VersionStore.h"

#include "app/BuildSettings.h"
#include "app/VersionComparator.h"

#include <QCoreApplication>

namespace quorvel {

VersionStore::VersionStore(QObject *parent)
    : VersionStore(QCoreApplication::applicationVersion(), QUrl(BuildSettings::updateFeedUrl()), parent)
{
}

VersionStore::VersionStore(QString currentVersion, QUrl feedURL, QObject *parent)
    : QObject(parent), m_currentVersion(currentVersion.trimmed()), m_feedURL(std::move(feedURL))
{
    if (m_currentVersion.isEmpty())
        m_currentVersion = unknownVersion;

    // The start-up check runs from the event loop; bound to this store, it is
    // dropped when the store is gone before it runs.
    QMetaObject::invokeMethod(
        this,
        [this] {
            setStatus(Status::checking());
            updaterController()->checkForUpdatesInBackground();
        },
        Qt::QueuedConnection);
}

void VersionStore::setStatus(const Status &status)
{
    m_status = status;
    emit changed();
}

UpdateChecker *VersionStore::updaterController()
{
    // The connection is made together with the checker, just once; a second one would apply every
    // result twice.
    if (!m_controller) {
        m_controller = new UpdateChecker(m_feedURL, m_currentVersion, this);
        connect(m_controller, &UpdateChecker::checkFinished, this, &VersionStore::applyResult);
    }
    return m_controller;
}

void VersionStore::refreshUpdates()
{
    setStatus(Status::checking());
    updaterController()->checkForUpdatesInBackground();
}

void VersionStore::checkOnAppear()
{
    // A finished status is left alone. While checking, the request joins a running check, or
    // starts one if the queued start-up check has not run yet.
    if (m_status.kind != Status::Kind::checking)
        return;
    setStatus(Status::checking());
    updaterController()->checkForUpdatesInBackground();
}

void VersionStore::applyResult(const UpdateCheckResult &result)
{
    switch (result.outcome) {
    case UpdateCheckResult::Outcome::updateFound:
        // Stored before setStatus(), so listeners to changed() read the new version along with the
        // new status.
        m_latestVersion = result.version;
        if (VersionComparator::compare(result.version, m_currentVersion) > 0)
            setStatus(Status::updateAvailable(result.version));
        else
            setStatus(Status::upToDate());
        break;
    case UpdateCheckResult::Outcome::noUpdate:
        // The feed may offer an older version: with "1.3" installed and "1.2" offered, the latest
        // is "1.3".
        m_latestVersion = m_currentVersion;
        setStatus(Status::upToDate());
        break;
    // m_latestVersion keeps what an earlier check found.
    case UpdateCheckResult::Outcome::failed:
        // Shown as its own state with the reason, never as "Up to date".
        setStatus(Status::checkFailed(result.error));
        break;
    }
}

} // namespace quorvel
