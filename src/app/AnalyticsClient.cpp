/*
 * Sends product events as independent JSON POSTs, or does nothing when no usable key and host are
 * given. setup() checks the configuration once and only then fills in the endpoint, the per-run
 * identifier and the network manager that capture() relies on. m_enabled guards that state, so
 * capture() may be called before set-up or with analytics off. There is no queue or retry: an
 * event whose request fails is lost.
 */
#include "app/AnalyticsClient.h"

#include "app/BuildSettings.h"
#include "app/WebLinks.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

namespace quorvel {

AnalyticsConfiguration AnalyticsConfiguration::fromBuildSettings()
{
    AnalyticsConfiguration configuration;
    configuration.apiKey = BuildSettings::analyticsKey();
    configuration.host = BuildSettings::analyticsHost();
    configuration.captureApplicationLifecycleEvents = true;
    configuration.captureScreenViews = false;
    configuration.personProfiles = PersonProfiles::identifiedOnly;
    return configuration;
}

AnalyticsClient::AnalyticsClient(QObject *parent) : QObject(parent) {}

// The first call must come after the application object exists, because the parent is read only
// then.
AnalyticsClient &AnalyticsClient::shared()
{
    // Parented to the application so its network manager goes before Qt does.
    static AnalyticsClient *instance = new AnalyticsClient(QCoreApplication::instance());
    return *instance;
}

bool AnalyticsClient::setup(const AnalyticsConfiguration &configuration)
{
    if (m_setUp)
        return false;
    // Set before the key and host are checked, so a rejected configuration also uses up the one
    // set-up: this call returns true, isEnabled() stays false and a later call returns false.
    m_setUp = true;
    m_configuration = configuration;

    const QUrl host(configuration.host.trimmed(), QUrl::StrictMode);
    if (configuration.apiKey.trimmed().isEmpty() || !WebLinks::isSecureService(host))
        return true;
    m_endpoint = host;
    // Trailing slashes go first so that exactly one separates the parts: "/ingest//" becomes
    // "/ingest/capture/", and an empty path becomes "/capture/".
    QString path = m_endpoint.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    m_endpoint.setPath(path + QStringLiteral("/capture/"));
    m_distinctId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_network = new QNetworkAccessManager(this);
    // Comes after m_network is made, which capture() uses without a null check, and before the
    // event below, which would otherwise be dropped.
    m_enabled = true;

    if (configuration.captureApplicationLifecycleEvents) {
        capture(QStringLiteral("Application Opened"),
                QJsonObject{{QStringLiteral("version"), QCoreApplication::applicationVersion()}});
    }
    return true;
}

void AnalyticsClient::capture(const QString &event, const QJsonObject &properties)
{
    if (!m_enabled)
        return;
    // Works on a copy; the insert replaces a value the caller passed under the same key.
    QJsonObject allProperties = properties;
    // Anonymous events never create a person profile unless profiles are always on.
    allProperties.insert(QStringLiteral("process_person_profile"),
                         m_configuration.personProfiles == AnalyticsConfiguration::PersonProfiles::always);
    const QJsonObject body{
        {QStringLiteral("api_key"), m_configuration.apiKey.trimmed()},
        {QStringLiteral("event"), event},
        {QStringLiteral("distinct_id"), m_distinctId},
        {QStringLiteral("timestamp"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("properties"), allProperties},
    };
    QNetworkRequest request(m_endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    // A stalled transfer is aborted after 15000 ms, which still emits finished, so the reply gets
    // deleted.
    request.setTransferTimeout(15000);
    // Redirects are followed, but not from https down to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkReply *reply = m_network->post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Analytics is best effort: the answer is not looked at.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace quorvel
