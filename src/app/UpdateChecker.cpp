/*
 * Fetches the update feed and judges it, one check at a time. start() numbers the check, then
 * either queues a failure or sends a GET; onReplyFinished() sorts out limit, HTTP and network
 * errors before readFeed() decodes the body. Both paths end in finish(), which clears the running
 * state and emits the result. m_check ties each callback to its check, and m_interactive gathers
 * what the callers asked for.
 */
#include "app/UpdateChecker.h"

#include "app/VersionComparator.h"
#include "app/WebLinks.h"
#include "common/Json.h"
#include "common/net/ReplyLimits.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel {

UpdateChecker::UpdateChecker(QUrl feedURL, QString currentVersion, QObject *parent)
    : QObject(parent), m_feedURL(std::move(feedURL)), m_currentVersion(std::move(currentVersion))
{
    // Lets queued signal connections and QVariant carry the result type.
    qRegisterMetaType<quorvel::UpdateCheckResult>();
}

UpdateChecker::~UpdateChecker()
{
    // abort() emits finished at once, so the disconnect must come first; otherwise
    // onReplyFinished() would run on an object being destroyed.
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UpdateChecker::checkForUpdatesInBackground() { start(false); }

void UpdateChecker::checkForUpdates() { start(true); }

void UpdateChecker::start(bool interactive)
{
    if (m_running) {
        // Joining can only raise the flag: a user's request during a background check makes its
        // result interactive, while a background request during a user's check leaves it so.
        m_interactive = m_interactive || interactive;
        return;
    }
    // Set before the signal below, so a slot that asks for a check from inside it joins this one
    // instead of starting a second.
    m_running = true;
    m_interactive = interactive;
    const quint64 check = ++m_check;
    emit canCheckForUpdatesChanged(false);

    // The queued call is bound to this object, so it is dropped if the checker is destroyed first.
    // m_running is already true, so requests made before it runs join this check.
    auto failLater = [this, check](QString error) {
        // Always answer asynchronously, as a network check would.
        QMetaObject::invokeMethod(
            this,
            [this, check, error] {
                if (check != m_check)
                    return;
                UpdateCheckResult result;
                result.error = error;
                finish(result);
            },
            Qt::QueuedConnection);
    };

    if (m_feedURL.isEmpty()) {
        failLater(QStringLiteral("No update feed is configured."));
        return;
    }
    if (!WebLinks::isSecureService(m_feedURL)) {
        failLater(QStringLiteral("The update feed address %1 is not an https address.")
                      .arg(m_feedURL.toDisplayString()));
        return;
    }

    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(m_feedURL);
    // With this policy Qt waits for redirectAllowed() before following a redirect, so the handler
    // below must either emit it or abort.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("Quorvel/%1").arg(m_currentVersion));
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;

    // A redirect must stay as safe as the feed address itself.
    connect(reply, &QNetworkReply::redirected, this, [reply](const QUrl &target) {
        if (WebLinks::isSecureService(target))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    // Oversized feeds are refused early instead of being buffered.
    ReplyLimits::apply(reply, m_requestDeadline, maxFeedBytes);
    connect(reply, &QNetworkReply::finished, this, [this, reply, check] { onReplyFinished(reply, check); });
}

void UpdateChecker::onReplyFinished(QNetworkReply *reply, quint64 check)
{
    // Deferred because this runs inside the reply's own signal, and done before the number test so
    // that replies of older checks are freed too.
    reply->deleteLater();
    if (check != m_check)
        return;
    m_reply = nullptr;

    UpdateCheckResult result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const ReplyLimits::Breach breach = ReplyLimits::breach(*reply);
    // Limits come first, so a reply that broke one is reported that way whatever else went wrong.
    // The size test also covers a body with no recorded breach: 65536 bytes pass, 65537 do not.
    // The HTTP status is tested before error() because Qt reports 4xx and 5xx as errors too; a 404
    // thus gives its status number. The status is invalid when no HTTP response arrived.
    if (breach == ReplyLimits::Breach::oversized || reply->bytesAvailable() > maxFeedBytes) {
        result.error = QStringLiteral("The update feed is larger than %1.").arg(ReplyLimits::sizeText(maxFeedBytes));
    } else if (breach == ReplyLimits::Breach::deadline) {
        result.error = QStringLiteral("The update feed did not answer within %1.")
                           .arg(ReplyLimits::secondsText(m_requestDeadline));
    } else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299)) {
        result.error = QStringLiteral("The update feed answered with HTTP status %1.").arg(status.toInt());
    } else if (reply->error() != QNetworkReply::NoError) {
        result.error = QStringLiteral("Could not read the update feed: %1").arg(reply->errorString());
    } else {
        result = readFeed(reply->readAll());
    }
    finish(std::move(result));
}

UpdateCheckResult UpdateChecker::readFeed(const QByteArray &bytes) const
{
    // The outcome starts as failed, so each early return below only has to fill in the error.
    UpdateCheckResult result;
    auto document = Json::parse(bytes);
    if (!document) {
        result.error = QStringLiteral("The update feed is malformed: %1").arg(document.error());
        return result;
    }
    struct Feed {
        QString version;
        std::optional<QString> url;
    };
    auto feed = Json::attempt([&] {
        Json::expectObject(*document);
        return Feed{Json::field(*document, "version", Json::readString),
                    Json::optionalField(*document, "url", Json::readString)};
    });
    if (!feed) {
        result.error = QStringLiteral("The update feed is malformed: %1").arg(feed.error());
        return result;
    }
    // Needed before comparing, because compare() takes any text: "latest" would read as 0 and pass
    // for an older version instead of a malformed feed.
    if (!VersionComparator::isWellFormed(feed->version)) {
        // The server's text is quoted only when it is short enough to show.
        if (feed->version.size() > VersionComparator::kMaxLength)
            result.error = QStringLiteral("The update feed is malformed: its version is longer than %1 characters.")
                               .arg(VersionComparator::kMaxLength);
        else
            result.error =
                QStringLiteral("The update feed is malformed: \"%1\" is not a version.").arg(feed->version);
        return result;
    }
    // A feed without an address is accepted and leaves downloadURL empty, but a bad address fails
    // the whole feed, even with a good version.
    if (feed->url) {
        const QUrl url(*feed->url, QUrl::StrictMode);
        if (!WebLinks::isBrowsable(url)) {
            result.error = QStringLiteral("The update feed is malformed: its download address is not a web address.");
            return result;
        }
        result.downloadURL = url;
    }
    result.version = feed->version;
    // With "1.9" installed, "1.10" is an update, while "1.9.0" and "1.8" are not.
    result.outcome = VersionComparator::compare(feed->version, m_currentVersion) > 0
                         ? UpdateCheckResult::Outcome::updateFound
                         : UpdateCheckResult::Outcome::noUpdate;
    return result;
}

void UpdateChecker::finish(UpdateCheckResult result)
{
    // The flag is copied before it is cleared, and m_running drops before the signals, so a slot
    // may start the next check at once without changing this result.
    result.interactive = m_interactive;
    m_running = false;
    m_interactive = false;
    emit canCheckForUpdatesChanged(true);
    emit checkFinished(result);
}

} // namespace quorvel
