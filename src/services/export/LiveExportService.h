#pragma once

#include "common/Expected.h"
#include "recognition/types/RecognitionResult.h"
#include "services/export/LiveExportPayload.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel {

// Posts the table state the live pipeline shows to a user-chosen HTTP endpoint,
// once per period, while its loop runs. It keeps no settings or state of its own:
// every pass asks the owner's functions again, so settings changes apply on the
// next pass without a restart. Lives on the main thread; every function handed
// in is called there.
class LiveExportService : public QObject {
    Q_OBJECT

public:
    struct Config {
        bool enabled = false;
        // The endpoint as typed by the user.
        QString urlString;
        // Seconds between passes; held to 1…60 when used.
        double interval = 1;
    };

    using ConfigProvider = std::function<Config()>;
    using StateProvider = std::function<std::optional<RecognitionResult>()>;
    // (running, error text)
    using StatusHandler = std::function<void(bool, const std::optional<QString> &)>;
    // Called exactly once, on the context's thread and never from inside the call
    // that started the post.
    using PostCompletion = std::function<void(const Expected<void> &)>;

    // Each post ends within this time, whatever the server does.
    static constexpr std::chrono::milliseconds kRequestTimeout{15000};
    // An answer's body is not needed; a longer one fails the post.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

    explicit LiveExportService(QObject *parent = nullptr);
    ~LiveExportService() override;

    // Cancels any running loop, then starts a new one; returns at once. Reports of
    // the loop it replaces are dropped from then on, so the owner ends up showing
    // the state of the loop that runs.
    void start(ConfigProvider configProvider, StateProvider stateProvider, StatusHandler statusHandler);
    // The owner's stop: cancels the running loop and clears the task. The loop
    // aborts a post in flight, ends at its next check and reports (false, none).
    void cancel();
    // Whether a loop is held (started and not cancelled since).
    bool hasTask() const { return !m_task.isNull(); }

    // The deadline of each post, for loops started afterwards.
    void setRequestTimeout(std::chrono::milliseconds timeout) { m_requestTimeout = timeout; }
    std::chrono::milliseconds requestTimeout() const { return m_requestTimeout; }

    static LiveExportPayload makePayload(const RecognitionResult &state,
                                         const QDateTime &now = QDateTime::currentDateTimeUtc());

    // Whether a pass posts: enabled, a state exists and the URL is not blank.
    static bool shouldPost(const Config &config, bool hasState);
    // The pause after a pass: the interval held to 1…60 s; not a number gives 1 s.
    static std::chrono::milliseconds pauseFor(double interval);
    // The trimmed text as an http or https URL with a host, or the bad-URL error.
    static Expected<QUrl> endpointUrl(const QString &urlString);
    // The URL as shown in status texts: never its user-info, query or fragment,
    // which often carry credentials.
    static QString displayUrl(const QUrl &url);

    // Posts the payload as pretty-printed, key-sorted JSON. Only a 2xx HTTP
    // answer is success. Returns the reply in flight (null when the post failed
    // before sending; `done` still runs). Abort it with cancelPost.
    static QNetworkReply *postPayload(QNetworkAccessManager &client, const QString &urlString,
                                      const LiveExportPayload &payload, QObject *context,
                                      PostCompletion done,
                                      std::chrono::milliseconds timeout = kRequestTimeout);
    // Gives up on a post started by postPayload; its completion reports the cancel.
    static void cancelPost(QNetworkReply *reply);

    static QString badUrlText();

private:
    QPointer<QObject> m_task;
    // The number of the loop whose reports still count; loops compare their own
    // number with it, so a superseded loop goes quiet without knowing the service.
    std::shared_ptr<quint64> m_currentLoop;
    std::chrono::milliseconds m_requestTimeout = kRequestTimeout;
};

} // namespace quorvel
