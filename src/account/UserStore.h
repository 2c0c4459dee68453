#pragma once

#include "account/AuthService.h"
#include "account/UserProfile.h"

#include <QFuture>
#include <QObject>

#include <memory>
#include <optional>

namespace quorvel {

// The account state of the window: the signed-in user with the token of the
// session, whether an action runs and the text of the last failed action, and
// the four account actions. Views read the published values and call the
// actions; they never reach the backend themselves.
//
// Lives on the main thread. Nothing is persisted here: the session survives a
// restart through the auth client's secret store.
class UserStore final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isBusy READ isBusy NOTIFY isBusyChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY userChanged)
public:
    // The backend from the settings, the session in the system keychain.
    explicit UserStore(QObject *parent = nullptr);
    UserStore(AuthService::Config config, std::shared_ptr<SecretStore> storage, QObject *parent = nullptr);

    QString supabaseURL() const { return m_supabaseURL; }
    QString supabaseAnon() const { return m_supabaseAnon; }
    AuthService &auth() { return *m_auth; }

    const std::optional<UserProfile> &user() const { return m_user; }
    bool isSignedIn() const { return m_user.has_value(); }
    // The bearer token of the session, for calls to the backend. Not for display.
    const std::optional<QString> &jwt() const { return m_jwt; }
    bool isBusy() const { return m_isBusy; }
    const std::optional<QString> &lastError() const { return m_lastError; }

    // Each action raises isBusy at its start and lowers it at its end, whatever
    // else runs; the outcome is read from the published values afterwards. The
    // returned future finishes when the action has published it.
    QFuture<void> signIn(const QString &email, const QString &password);
    QFuture<void> signUp(const QString &email, const QString &password,
                         const std::optional<QString> &displayName);
    QFuture<void> resetPassword(const QString &email);
    // Never fails: the user is signed out here whatever the server answers.
    QFuture<void> signOut();

signals:
    void userChanged();
    void jwtChanged();
    void isBusyChanged(bool busy);
    void lastErrorChanged();

private:
    void restoreAndListen();
    void onAuthChange(std::optional<UserProfile> profile, std::optional<QString> token);
    void publishSession(std::optional<UserProfile> profile, std::optional<QString> token);
    void setBusy(bool busy);
    void setLastError(std::optional<QString> error);
    QFuture<void> runSessionAction(QFuture<Expected<AuthService::SignedIn>> operation);

    QString m_supabaseURL;
    QString m_supabaseAnon;
    AuthService *m_auth = nullptr;
    std::optional<UserProfile> m_user;
    std::optional<QString> m_jwt;
    bool m_isBusy = false;
    std::optional<QString> m_lastError;
};

} // namespace quorvel
