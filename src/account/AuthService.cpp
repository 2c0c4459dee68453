/*
 * Puts a small account API over the Supabase client: requests go out as futures, and sessions come
 * back as a UserProfile with the access token. The constructor settles the key and the store of
 * the session before it creates the client. Sign-in and sign-up answers, the current session and
 * auth events pass through makeProfile, so a profile has the same form whichever way it arrives.
 * Session state stays in the client; one subscription carries its events to the callback given to
 * listen.
 */
#include "account/AuthService.h"

#include "account/KeychainSecretStore.h"

#include <QPointer>

namespace quorvel {

AuthService::AuthService(Config config, std::shared_ptr<SecretStore> storage,
                         const QString &bundleIdentifier, QObject *parent)
    : QObject(parent), m_passwordResetRedirectURL(std::move(config.passwordResetRedirectURL))
{
    SupabaseAuthClient::Options options;
    options.storageKey = storageKey(bundleIdentifier);
    options.autoRefreshToken = true;
    // Earlier versions set no bundle identifier and kept the session under the
    // fallback name, which any program using the same fallback shares: it is
    // moved to Quorvel's own name once. In the keychain the name is the
    // entry's service as well as its key.
    const QString legacyKey = storageKey(QString());
    // Must run before `storage` gets its default, or the old key would be looked up in the new
    // keychain entry. An empty identifier yields "app.auth" for both keys, so nothing is moved.
    if (options.storageKey != legacyKey) {
        options.legacyStorage = storage ? storage : std::make_shared<KeychainSecretStore>(legacyKey);
        options.legacyStorageKey = legacyKey;
    }
    if (!storage)
        storage = std::make_shared<KeychainSecretStore>(options.storageKey);
    // Owned through the QObject parent, so the client still exists when the destructor of
    // m_authListener unregisters.
    m_client = new SupabaseAuthClient(config.supabaseURL, config.supabaseAnonKey, std::move(storage),
                                      options, this);
}

QString AuthService::storageKey(const QString &bundleIdentifier)
{
    return (bundleIdentifier.isEmpty() ? QStringLiteral("app") : bundleIdentifier) + QStringLiteral(".auth");
}

QString AuthService::defaultBundleIdentifier() { return QStringLiteral("app.quorvel.Quorvel"); }

QString AuthService::emailConfirmationMessage(const QString &email)
{
    return QStringLiteral("Email confirmation required for ") + email + QStringLiteral(". Please check your inbox.");
}

UserProfile AuthService::makeProfile(const AuthUser &user, const std::optional<QString> &fallbackEmail)
{
    UserProfile profile;
    // QUuid prints lowercase hex; ids leave here in upper case, so compare them in that form.
    profile.id = user.id.toString(QUuid::WithoutBraces).toUpper();
    profile.email = user.email ? *user.email : fallbackEmail.value_or(QString());
    if (user.userMetadata.is_object()) {
        auto it = user.userMetadata.find("display_name");
        // A display_name of another type, null included, is skipped, because get<std::string>()
        // would throw on it.
        if (it != user.userMetadata.end() && it->is_string())
            profile.displayName = QString::fromStdString(it->get<std::string>());
    }
    return profile;
}

QString AuthService::signUpName(const QString &email, const std::optional<QString> &displayName)
{
    if (displayName)
        return *displayName;
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at < 0 ? email : email.left(at);
}

std::optional<AuthService::SignedIn> AuthService::currentSession() const
{
    const std::optional<AuthSession> session = m_client->currentSession();
    if (!session)
        return std::nullopt;
    return SignedIn{makeProfile(session->user, std::nullopt), session->accessToken};
}

void AuthService::listen(Callback callback)
{
    // Ends the old registration first: the assignment below would drop it only after the new one
    // was made, leaving both active meanwhile.
    m_authListener.remove();
    // The handler holds a guarded pointer, which turns null when the service is destroyed, so a
    // late event is dropped.
    QPointer<AuthService> self(this);
    m_authListener = m_client->onAuthStateChange(
        [self, callback = std::move(callback)](AuthChangeEvent event, const std::optional<AuthSession> &session) {
            handleAuthEvent(self, callback, event, session);
        });
}

void AuthService::handleAuthEvent(const QPointer<AuthService> &service, const Callback &callback,
                                  AuthChangeEvent event, const std::optional<AuthSession> &session)
{
    if (!service)
        return;
    switch (event) {
    case AuthChangeEvent::InitialSession:
    case AuthChangeEvent::SignedIn:
    case AuthChangeEvent::TokenRefreshed:
    case AuthChangeEvent::UserUpdated:
        if (session)
            callback(makeProfile(session->user, std::nullopt), session->accessToken);
        else
            callback(std::nullopt, std::nullopt);
        break;
    case AuthChangeEvent::SignedOut:
        callback(std::nullopt, std::nullopt);
        break;
    // The callback is not called for these, so its owner keeps the state it last heard.
    case AuthChangeEvent::PasswordRecovery:
    case AuthChangeEvent::UserDeleted:
    case AuthChangeEvent::MfaChallengeVerified:
        break;
    }
}

QFuture<Expected<AuthService::SignedIn>> AuthService::signIn(const QString &email, const QString &password)
{
    // The continuation runs in this object's thread. The typed address fills the profile when the
    // user record has no email.
    return m_client->signInWithPassword(email, password)
        .then(this, [email](Expected<AuthSession> session) -> Expected<SignedIn> {
            if (!session)
                return makeError(session.error());
            return SignedIn{makeProfile(session->user, email), session->accessToken};
        });
}

QFuture<Expected<AuthService::SignedIn>> AuthService::signUp(const QString &email, const QString &password,
                                                             const std::optional<QString> &displayName)
{
    Json::Value data = Json::Value::object();
    // The same key that makeProfile reads from the user's metadata.
    data["display_name"] = Json::string(signUpName(email, displayName));
    return m_client->signUp(email, password, data)
        .then(this, [email](Expected<SupabaseAuthClient::SignUpResult> answer) -> Expected<SignedIn> {
            if (!answer)
                return makeError(answer.error());
            const AuthUser &user = answer->session ? answer->session->user : answer->user;
            UserProfile profile = makeProfile(user, email);
            // A sign-up answered without a session is reported as an error whose text asks for
            // confirmation. The profile is built first because its email, or else the typed
            // address, goes into that text.
            if (!answer->session)
                return makeError(emailConfirmationMessage(profile.email));
            return SignedIn{std::move(profile), answer->session->accessToken};
        });
}

QFuture<Expected<void>> AuthService::resetPassword(const QString &email)
{
    return m_client->resetPasswordForEmail(email, m_passwordResetRedirectURL);
}

QFuture<Expected<void>> AuthService::signOut()
{
    return m_client->signOut(SupabaseAuthClient::SignOutScope::Global);
}

} // namespace quorvel
