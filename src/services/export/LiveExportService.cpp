/*
 * Runs the export as a chain of queued events: a loop object asks the owner for settings and
 * state, posts the payload if there is something to send, waits, and starts over. postPayload and
 * judge do the HTTP part and know nothing of the loop, which gets each outcome through a callback.
 * The service and its loops share one counter; raising it silences every older loop, while
 * cancelling alone still lets a loop report its end. A loop therefore outlives its cancellation
 * briefly and deletes itself after its last report.
 */
#include "services/export/LiveExportService.h"

#include "common/net/ReplyLimits.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Marks a reply that Quorvel aborted itself, so its completion says "cancelled"
// rather than "timed out" (Qt reports both as an aborted operation).
constexpr char kCancelledProperty[] = "quorvelExportCancelled";

// The recorded breach is looked at before the error code, because a reply aborted for a limit
// carries the same code as one aborted by cancelPost.
QString transportText(const QNetworkReply &reply, std::chrono::milliseconds timeout)
{
    switch (ReplyLimits::breach(reply)) {
    case ReplyLimits::Breach::deadline:
        return QStringLiteral("no answer within %1").arg(ReplyLimits::secondsText(timeout));
    case ReplyLimits::Breach::oversized:
        return QStringLiteral("the server's answer is larger than %1")
            .arg(ReplyLimits::sizeText(LiveExportService::kMaxAnswerBytes));
    case ReplyLimits::Breach::none:
        break;
    }
    // Qt's own error strings often repeat the full URL, credentials included, so
    // the text is built here from the error code.
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("the connection was refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("the server closed the connection before answering");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("the server's host name was not found");
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        if (reply.property(kCancelledProperty).toBool())
            return QStringLiteral("the request was cancelled");
        return QStringLiteral("no answer within %1").arg(ReplyLimits::secondsText(timeout));
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("the secure connection could not be established");
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return QStringLiteral("the network is not available");
    default:
        break;
    }
    // valueToKey gives null for a number the enum does not name; the bare number is shown then.
    const char *name = QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply.error());
    return QStringLiteral("network error %1").arg(name ? QString::fromLatin1(name) : QString::number(reply.error()));
}

// The HTTP status is judged before the reply's error, since Qt also sets an error for statuses
// such as 404 and the status says more. A redirect such as 302 counts as a failure too, being
// outside 200 to 299.
Expected<void> judge(const QNetworkReply &reply, const QUrl &url, std::chrono::milliseconds timeout)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) {
        const int code = status.toInt();
        if (code < 200 || code > 299)
            return makeError(QStringLiteral("Live export to %1 failed: the server answered with HTTP status %2.")
                                 .arg(LiveExportService::displayUrl(url), QString::number(code)));
        // A 2xx whose connection broke before the end is still a failed transfer.
        const int error = reply.error();
        // Codes below ContentAccessDenied stand for connection and proxy trouble, including an
        // aborted operation. A post cancelled or cut off for size after a 200 header has arrived
        // is thus reported as failed.
        if (error != QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied)
            return makeError(QStringLiteral("Live export to %1 failed: %2.")
                                 .arg(LiveExportService::displayUrl(url), transportText(reply, timeout)));
        return {};
    }
    if (reply.error() != QNetworkReply::NoError)
        return makeError(QStringLiteral("Live export to %1 failed: %2.")
                             .arg(LiveExportService::displayUrl(url), transportText(reply, timeout)));
    return makeError(QStringLiteral("Live export to %1 failed: the server did not give an HTTP answer.")
                         .arg(LiveExportService::displayUrl(url)));
}

// One run of the export loop. It holds the owner's three functions and no
// reference to the service; the service owns it only so that it dies with it.
class ExportLoop : public QObject {
public:
    ExportLoop(quint64 number, std::shared_ptr<const quint64> currentLoop,
               LiveExportService::ConfigProvider configProvider,
               LiveExportService::StateProvider stateProvider,
               LiveExportService::StatusHandler statusHandler, std::chrono::milliseconds timeout,
               QObject *parent)
        : QObject(parent), m_number(number), m_currentLoop(std::move(currentLoop)),
          m_configProvider(std::move(configProvider)), m_stateProvider(std::move(stateProvider)),
          m_statusHandler(std::move(statusHandler)), m_timeout(timeout)
    {
        m_pause.setSingleShot(true);
        // The pause is counted in whole seconds; a coarse timer would stretch it.
        m_pause.setTimerType(Qt::PreciseTimer);
        connect(&m_pause, &QTimer::timeout, this, [this] { pass(); });
        // Queued, so the owner's handler first runs after start has returned and the service holds
        // this loop as its task.
        QMetaObject::invokeMethod(this, [this] { begin(); }, Qt::QueuedConnection);
    }

    ~ExportLoop() override
    {
        // Disconnecting first keeps the abort from queuing a completion on a dying loop. That
        // completion would also have disposed of the reply, so it is deleted here, before the
        // client it belongs to.
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->abort();
            delete m_reply;
        }
    }

    // Safe to repeat: only the first call acts. What it does depends on what the loop is waiting
    // for, because something must still lead to finish: a stopped timer never fires, so that case
    // calls finish itself, while the others have an event or a caller that will check the flag.
    void cancel()
    {
        if (m_cancelled)
            return;
        m_cancelled = true;
        switch (m_phase) {
        case Phase::Pausing:
            m_pause.stop();
            finish();
            break;
        case Phase::Posting:
            // The completion reports the cancelled post, then the loop ends.
            LiveExportService::cancelPost(m_reply);
            break;
        // Either begin is still queued or the first pass is asking the owner's functions; pass
        // tests the flag after both, so nothing is needed here.
        case Phase::Starting:
        case Phase::Finished:
            break;
        }
    }

private:
    enum class Phase { Starting, Posting, Pausing, Finished };

    void begin()
    {
        report(true, std::nullopt);
        pass();
    }

    void pass()
    {
        // The status handler called by begin may have cancelled the loop already.
        if (m_cancelled) {
            finish();
            return;
        }
        const LiveExportService::Config config = m_configProvider ? m_configProvider() : LiveExportService::Config{};
        std::optional<RecognitionResult> state = m_stateProvider ? m_stateProvider() : std::nullopt;
        // The owner's functions may have cancelled the loop.
        if (m_cancelled) {
            finish();
            return;
        }
        // A pass with nothing to post still pauses and reports nothing, so the loop keeps polling
        // and the last reported status stands until the next post ends.
        if (!LiveExportService::shouldPost(config, state.has_value())) {
            pause(config.interval);
            return;
        }
        m_phase = Phase::Posting;
        const double interval = config.interval;
        // The completion must not run inside this call: it clears m_reply, and the assignment here
        // would then put a stale pointer back. When the post fails before sending, m_reply is null
        // while the phase is Posting, and the queued completion still moves the loop on.
        m_reply = LiveExportService::postPayload(
            m_client, config.urlString, LiveExportService::makePayload(*state), this,
            [this, interval](const Expected<void> &outcome) {
                // Cleared before reporting, because the reply is already due for deletion and the
                // handler may call cancel, which would otherwise abort it again. Such a cancel
                // only sets the flag, which is tested right after the report.
                m_reply = nullptr;
                report(true, outcome ? std::nullopt : std::optional<QString>(outcome.error()));
                if (m_cancelled)
                    finish();
                else
                    pause(interval);
            },
            m_timeout);
    }

    // Counted from the end of a post, not its start: with an interval of 5 s and an answer after 2
    // s, posts begin 7 s apart.
    void pause(double interval)
    {
        m_phase = Phase::Pausing;
        m_pause.start(LiveExportService::pauseFor(interval));
    }

    void finish()
    {
        // Reached twice when one of the owner's functions cancels during a later pass: the phase
        // is still Pausing, so cancel finishes the loop and pass then does so again. Without this
        // test the end would be reported twice.
        if (m_phase == Phase::Finished)
            return;
        m_phase = Phase::Finished;
        // Queued, so cancel returns before the handler hears of the end; the loop deletes itself
        // only after that report.
        QMetaObject::invokeMethod(this, [this] {
            report(false, std::nullopt);
            deleteLater();
        }, Qt::QueuedConnection);
    }

    void report(bool running, const std::optional<QString> &error)
    {
        if (*m_currentLoop != m_number || !m_statusHandler)
            return;
        m_statusHandler(running, error);
    }

    const quint64 m_number;
    // Shared rather than borrowed: the service's members are destroyed before its child loops, so
    // the counter has to outlive the service object's own pointer.
    const std::shared_ptr<const quint64> m_currentLoop;
    const LiveExportService::ConfigProvider m_configProvider;
    const LiveExportService::StateProvider m_stateProvider;
    const LiveExportService::StatusHandler m_statusHandler;
    const std::chrono::milliseconds m_timeout;
    QNetworkAccessManager m_client;
    QTimer m_pause;
    // The loop's to abort and delete until the completion runs; from then on the reply disposes of
    // itself.
    QNetworkReply *m_reply = nullptr;
    Phase m_phase = Phase::Starting;
    bool m_cancelled = false;
};

} // namespace

LiveExportService::LiveExportService(QObject *parent)
    : QObject(parent), m_currentLoop(std::make_shared<quint64>(0))
{
}

LiveExportService::~LiveExportService()
{
    // Loops are children and die with the service; nothing of theirs reports after.
    ++*m_currentLoop;
}

void LiveExportService::start(ConfigProvider configProvider, StateProvider stateProvider,
                              StatusHandler statusHandler)
{
    // Raised before the old loop is cancelled, so its closing (false, none) cannot arrive after
    // the new loop's (true, none) and show the export as stopped.
    const quint64 number = ++*m_currentLoop;
    if (m_task)
        static_cast<ExportLoop *>(m_task.data())->cancel();
    m_task = nullptr;
    // The old loop may still be winding down beside this one; both are children of the service
    // until the old one deletes itself.
    m_task = new ExportLoop(number, m_currentLoop, std::move(configProvider), std::move(stateProvider),
                            std::move(statusHandler), m_requestTimeout, this);
}

// The counter stays as it is, so the loop's last report still reaches the owner. hasTask turns
// false at once, even while an aborted post is finishing.
void LiveExportService::cancel()
{
    if (m_task)
        static_cast<ExportLoop *>(m_task.data())->cancel();
    m_task = nullptr;
}

LiveExportPayload LiveExportService::makePayload(const RecognitionResult &state, const QDateTime &now)
{
    return LiveExportPayload::fromResult(state, now);
}

// A URL that is malformed but not blank passes, so that postPayload rejects it and the owner gets
// the error text.
bool LiveExportService::shouldPost(const Config &config, bool hasState)
{
    return config.enabled && hasState && !config.urlString.trimmed().isEmpty();
}

std::chrono::milliseconds LiveExportService::pauseFor(double interval)
{
    // Written so that NaN fails the first test and lands on the lower bound.
    const double seconds = interval >= 1 ? std::min(interval, 60.0) : 1.0;
    // Examples: 0.2 gives 1000 ms, 2.5 gives 2500 ms and 300 gives 60000 ms.
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

QString LiveExportService::badUrlText()
{
    return QStringLiteral("Live export URL is not a valid http or https address.");
}

Expected<QUrl> LiveExportService::endpointUrl(const QString &urlString)
{
    // Strict mode refuses malformed text instead of repairing it, so the post goes to the address
    // as typed or not at all.
    const QUrl url(urlString.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return makeError(badUrlText());
    return url;
}

QString LiveExportService::displayUrl(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toDisplayString();
}

QNetworkReply *LiveExportService::postPayload(QNetworkAccessManager &client, const QString &urlString,
                                              const LiveExportPayload &payload, QObject *context,
                                              PostCompletion done, std::chrono::milliseconds timeout)
{
    // Failures before sending take the same queued route as real answers, which keeps `done` out
    // of the caller's own call. If the context is destroyed first, the event is dropped and `done`
    // does not run.
    auto failLater = [&](const QString &text) -> QNetworkReply * {
        QMetaObject::invokeMethod(context, [done, text] { done(makeError(text)); }, Qt::QueuedConnection);
        return nullptr;
    };

    Expected<QUrl> url = endpointUrl(urlString);
    if (!url)
        return failLater(url.error());
    Expected<QByteArray> body = payload.encode();
    if (!body)
        return failLater(body.error());

    QNetworkRequest request(*url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // A redirected POST may be replayed as a GET without its body, or carry the
    // table state to another host: a redirect is reported as the answer it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);

    QNetworkReply *reply = client.post(request, *body);
    // The answer's status is all that counts; its body is dropped unread.
    ReplyLimits::apply(reply, timeout, kMaxAnswerBytes, ReplyLimits::Body::discard);
    const QUrl target = *url;
    // Queued, so that an abort never reports from inside the caller's own call.
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, target, timeout, done] {
        const Expected<void> outcome = judge(*reply, target, timeout);
        // Deletion waits for the event loop, so the reply is still valid while `done` runs.
        reply->deleteLater();
        done(outcome);
    }, Qt::QueuedConnection);
    return reply;
}

void LiveExportService::cancelPost(QNetworkReply *reply)
{
    if (!reply)
        return;
    // judge runs later from the queued completion and finds the mark then. Aborting a reply that
    // has already finished changes nothing, and its real outcome is reported.
    reply->setProperty(kCancelledProperty, true);
    reply->abort();
}

} // namespace quorvel
