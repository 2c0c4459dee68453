#pragma once

#include "account/AuthChangeEvent.h"
#include "account/AuthSession.h"
#include "account/AuthSubscription.h"
#include "account/SecretStore.h"
#include "account/SupabaseAuthClient.h"
#include "account/UserProfile.h"
#include "common/Expected.h"

#include <QFuture>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// The only code that talks to the account backend: wraps the Supabase Auth
// client, turns its users into UserProfiles and hands back the access token of
// the session with them. Confined to the main thread; keeps no account state of
// its own beyond the client, the reset redirect and the listener registration.
class AuthService final : public QObject {
    Q_OBJECT
public:
    struct Config {
        QString supabaseURL;
        QString supabaseAnonKey;
        std::optional<QUrl> passwordResetRedirectURL;
    };

    // A session as the app sees it: who, and the bearer token.
    struct SignedIn {
        UserProfile profile;
        QString accessToken;
    };

    using Callback = std::function<void(std::optional<UserProfile>, std::optional<QString>)>;

    // `storage` defaults to the system keychain under storageKey(bundleIdentifier).
    // A session found under the fallback name "app.auth" (in `storage`, or in
    // the keychain entry of that name) is moved to the new name once.
    explicit AuthService(Config config, std::shared_ptr<SecretStore> storage = {},
                         const QString &bundleIdentifier = defaultBundleIdentifier(),
                         QObject *parent = nullptr);

    // "<bundle identifier>.auth", or "app.auth" without an identifier.
    static QString storageKey(const QString &bundleIdentifier);
    // Quorvel's own reverse-domain name, which names its keychain entry.
    static QString defaultBundleIdentifier();
    static QString emailConfirmationMessage(const QString &email);

    // Empty when the backend can be used; otherwise every operation fails with it.
    QString configurationError() const { return m_client->configurationError(); }

    std::optional<SignedIn> currentSession() const;
    // Moves the one listener registration to `callback`, which at once hears the
    // initial session (or its absence).
    void listen(Callback callback);

    QFuture<Expected<SignedIn>> signIn(const QString &email, const QString &password);
    QFuture<Expected<SignedIn>> signUp(const QString &email, const QString &password,
                                       const std::optional<QString> &displayName);
    QFuture<Expected<void>> resetPassword(const QString &email);
    QFuture<Expected<void>> signOut();

    static UserProfile makeProfile(const AuthUser &user, const std::optional<QString> &fallbackEmail);
    // The name sent with a sign-up: the display name when given (even ""), else
    // the part of the address before its first "@".
    static QString signUpName(const QString &email, const std::optional<QString> &displayName);

    SupabaseAuthClient *client() const { return m_client; }

private:
    static void handleAuthEvent(const QPointer<AuthService> &service, const Callback &callback,
                                AuthChangeEvent event, const std::optional<AuthSession> &session);

    SupabaseAuthClient *m_client = nullptr;
    std::optional<QUrl> m_passwordResetRedirectURL;
    AuthSubscription m_authListener;
};

} // namespace quorvel
