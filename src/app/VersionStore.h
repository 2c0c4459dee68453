#pragma once

#include "app/UpdateChecker.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <optional>

namespace quorvel {

// Which version is installed and whether a newer one is available. One instance
// lives for the whole run (main thread). It owns the update checker, starts one
// check shortly after it is made, and publishes a small status for the side menu.
class VersionStore : public QObject {
    Q_OBJECT

public:
    struct Status {
        enum class Kind {
            updateAvailable, // `latest` is newer than the installed version
            checking,        // a check was requested and has not ended
            upToDate,        // the last check found nothing newer
            checkFailed,     // the last check could not be completed; `error` says why
        };

        Kind kind = Kind::checking;
        QString latest; // updateAvailable only
        QString error;  // checkFailed only

        static Status checking() { return {Kind::checking, {}, {}}; }
        static Status upToDate() { return {Kind::upToDate, {}, {}}; }
        static Status updateAvailable(QString latest) { return {Kind::updateAvailable, std::move(latest), {}}; }
        static Status checkFailed(QString error) { return {Kind::checkFailed, {}, std::move(error)}; }

        friend bool operator==(const Status &, const Status &) = default;
    };

    // The installed version and the feed come from the build; no version gives "—".
    explicit VersionStore(QObject *parent = nullptr);
    VersionStore(QString currentVersion, QUrl feedURL, QObject *parent = nullptr);

    QString currentVersion() const { return m_currentVersion; }
    std::optional<QString> latestVersion() const { return m_latestVersion; }
    Status status() const { return m_status; }
    QUrl feedURL() const { return m_feedURL; }

    // Setting the status always publishes, even when it does not change: the side
    // menu uses that to redraw its "checking" block.
    void setStatus(const Status &status);

    // The update checker, made on first use and kept for the store's life.
    UpdateChecker *updaterController();

    // The side menu's re-check: back to `checking`, then a background check.
    void refreshUpdates();
    // When the menu appears while a check is still pending, ask again.
    void checkOnAppear();

    // The side menu's placeholder for an unknown installed version.
    static inline const QString unknownVersion = QStringLiteral("—");

signals:
    // Any of the published values changed (or the status was set again).
    void changed();

private:
    void applyResult(const UpdateCheckResult &result);

    QString m_currentVersion;
    QUrl m_feedURL;
    std::optional<QString> m_latestVersion;
    Status m_status = Status::checking();
    UpdateChecker *m_controller = nullptr;
};

} // namespace quorvel
