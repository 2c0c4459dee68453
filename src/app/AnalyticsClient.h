#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace quorvel {

struct AnalyticsConfiguration {
    enum class PersonProfiles { always, identifiedOnly, never };

    QString apiKey;
    QString host;
    bool captureApplicationLifecycleEvents = false;
    bool captureScreenViews = false;
    PersonProfiles personProfiles = PersonProfiles::identifiedOnly;

    // The project's key and host from the build, lifecycle events on, screen views
    // off, person profiles only for identified users.
    static AnalyticsConfiguration fromBuildSettings();
};

// Product analytics, set up once at start. With no project key (the default
// build) the client stays off and sends nothing. With a key it posts a JSON event
// to "<host>/capture/" (https, or http to this machine for tests); the only event
// it sends by itself is "Application Opened" when lifecycle capture is on. Events
// carry a random identifier made per run, never an account or a machine id.
class AnalyticsClient : public QObject {
    Q_OBJECT

public:
    explicit AnalyticsClient(QObject *parent = nullptr);

    // The application's one client (owned by the application object).
    static AnalyticsClient &shared();

    // The one-time set-up; later calls change nothing and return false.
    bool setup(const AnalyticsConfiguration &configuration);

    bool isSetUp() const { return m_setUp; }
    // Set up with a key and a usable host.
    bool isEnabled() const { return m_enabled; }
    AnalyticsConfiguration configuration() const { return m_configuration; }

    // Sends one event; does nothing while the client is off.
    void capture(const QString &event, const QJsonObject &properties = {});

private:
    AnalyticsConfiguration m_configuration;
    QUrl m_endpoint;
    QString m_distinctId;
    QNetworkAccessManager *m_network = nullptr;
    bool m_setUp = false;
    bool m_enabled = false;
};

} // namespace quorvel
