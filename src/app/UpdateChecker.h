#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

// What one update check ended with.
struct UpdateCheckResult {
    enum class Outcome {
        updateFound, // the feed offers a version newer than the installed one
        noUpdate,    // the feed offers the installed version or an older one
        failed,      // the feed could not be read or is not a valid feed
    };

    Outcome outcome = Outcome::failed;
    QString version;  // the version the feed offers (updateFound, noUpdate)
    QUrl downloadURL; // the feed's download page, when it names one
    QString error;    // what went wrong (failed)
    bool interactive = false; // the user asked for this check and expects an answer
};

// Reads the update feed, a small JSON document {"version": "...", "url": "..."},
// over HTTPS (plain http only to this machine, for tests) and compares the offered
// version with the installed one. It only reports: it never downloads or runs
// anything. Lives on the main thread; results arrive through `checkFinished`.
class UpdateChecker : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 maxFeedBytes = 64 * 1024;
    // A check ends within this time, whatever the server does.
    static constexpr std::chrono::milliseconds kRequestDeadline{20000};

    // An empty feed address means no feed is configured; every check then fails
    // with a message saying so.
    UpdateChecker(QUrl feedURL, QString currentVersion, QObject *parent = nullptr);
    ~UpdateChecker() override;

    // For checks started afterwards.
    void setRequestDeadline(std::chrono::milliseconds deadline) { m_requestDeadline = deadline; }

    QUrl feedURL() const { return m_feedURL; }
    QString currentVersion() const { return m_currentVersion; }

    // False while a check is running.
    bool canCheckForUpdates() const { return !m_running; }

    // Starts a check unless one is running, in which case that one's result
    // serves both requests.
    void checkForUpdatesInBackground();
    // The same, but the result is marked interactive so the window shows it.
    void checkForUpdates();

    // Judges one feed answer (a body of at most maxFeedBytes) against the
    // installed version. The feed comes from the network, so it is decoded
    // strictly; public so that the decoder can be tried on its own.
    UpdateCheckResult readFeed(const QByteArray &bytes) const;

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void checkFinished(const quorvel::UpdateCheckResult &result);

private:
    void start(bool interactive);
    void onReplyFinished(QNetworkReply *reply, quint64 check);
    void finish(UpdateCheckResult result);

    QUrl m_feedURL;
    QString m_currentVersion;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    quint64 m_check = 0; // number of the running check; replies of older ones are dropped
    bool m_running = false;
    bool m_interactive = false;
    std::chrono::milliseconds m_requestDeadline = kRequestDeadline;
};

} // namespace quorvel

Q_DECLARE_METATYPE(quorvel::UpdateCheckResult)
