/*
 * Publishes the account state for the views and runs the account actions against an AuthService.
 * Session changes arrive by two paths, the result of an action and the auth events, and both end
 * in publishSession, which emits a signal only for a value that changed. An action raises the busy
 * flag, waits for the service's future, publishes its outcome, lowers the flag and finishes its
 * own future last, so a caller waiting on that future finds everything in place.
 */
#include "account/UserStore.h"

#include "account/AccountSettings.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>

namespace quorvel {

namespace {

// A QPromise can only be moved, so a shared pointer lets the result handler and the cancel handler
// both hold it. It is started here so that the future handed out already counts as running.
std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

} // namespace

UserStore::UserStore(QObject *parent) : UserStore(AccountSettings::load(), nullptr, parent) {}

UserStore::UserStore(AuthService::Config config, std::shared_ptr<SecretStore> storage, QObject *parent)
    : QObject(parent), m_supabaseURL(config.supabaseURL), m_supabaseAnon(config.supabaseAnonKey)
{
    // The store passes no reset redirect: the link leads to the backend's own page.
    config.passwordResetRedirectURL.reset();
    // The config is moved away here, which is why the URL and the key are copied in the
    // initializer list before it.
    m_auth = new AuthService(std::move(config), std::move(storage), AuthService::defaultBundleIdentifier(), this);
    restoreAndListen();
}

void UserStore::restoreAndListen()
{
    // Nobody can be connected during construction, so the signals of this first publish reach no
    // one; a view has to read the values once when it is built.
    if (std::optional<AuthService::SignedIn> session = m_auth->currentSession())
        publishSession(std::move(session->profile), std::move(session->accessToken));

    // Listening starts once the event loop runs, after the constructor returned.
    QTimer::singleShot(0, this, [this] {
        // The listener is handed to the service, so it holds a guarded pointer that turns null
        // when the store is destroyed; an event after that is ignored.
        QPointer<UserStore> self(this);
        m_auth->listen([self](std::optional<UserProfile> profile, std::optional<QString> token) {
            if (self)
                self->onAuthChange(std::move(profile), std::move(token));
        });
    });
}

void UserStore::onAuthChange(std::optional<UserProfile> profile, std::optional<QString> token)
{
    // Events may come while an action is between two of its steps; the publish
    // waits its turn in the main thread's queue, as the action's steps do.
    QMetaObject::invokeMethod(
        this, [this, profile = std::move(profile), token = std::move(token)]() mutable {
            publishSession(std::move(profile), std::move(token));
        },
        Qt::QueuedConnection);
}

void UserStore::publishSession(std::optional<UserProfile> profile, std::optional<QString> token)
{
    // The two are kept together: both present or both absent.
    if (!profile || !token) {
        profile.reset();
        token.reset();
    }
    // Both comparisons come before the assignments and both signals after them, so a slot on
    // userChanged already sees the new token. A renewed token with an unchanged profile emits
    // jwtChanged alone.
    const bool userChangedNow = m_user != profile;
    const bool jwtChangedNow = m_jwt != token;
    m_user = std::move(profile);
    m_jwt = std::move(token);
    if (userChangedNow)
        emit userChanged();
    if (jwtChangedNow)
        emit jwtChanged();
}

void UserStore::setBusy(bool busy)
{
    if (m_isBusy == busy)
        return;
    m_isBusy = busy;
    emit isBusyChanged(busy);
}

void UserStore::setLastError(std::optional<QString> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    emit lastErrorChanged();
}

// Shared by sign-in and sign-up. A failure changes only the error text: the user and token
// published before stay as they are.
QFuture<void> UserStore::runSessionAction(QFuture<Expected<AuthService::SignedIn>> operation)
{
    auto promise = startedPromise();
    operation
        .then(this,
              [this, promise](Expected<AuthService::SignedIn> result) {
                  if (result) {
                      publishSession(result->profile, result->accessToken);
                      setLastError(std::nullopt);
                  } else {
                      setLastError(result.error());
                  }
                  setBusy(false);
                  promise->finish();
              })
        .onCanceled(this, [this, promise] {
            // A cancelled operation skips the result handler, so the flag and the promise are
            // settled here; the last error keeps its value.
            setBusy(false);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> UserStore::signIn(const QString &email, const QString &password)
{
    setBusy(true);
    return runSessionAction(m_auth->signIn(email, password));
}

QFuture<void> UserStore::signUp(const QString &email, const QString &password,
                                const std::optional<QString> &displayName)
{
    setBusy(true);
    return runSessionAction(m_auth->signUp(email, password, displayName));
}

// Does not use runSessionAction, since the result carries no session; the published user and token
// are left alone.
QFuture<void> UserStore::resetPassword(const QString &email)
{
    setBusy(true);
    auto promise = startedPromise();
    m_auth->resetPassword(email)
        .then(this,
              [this, promise](Expected<void> result) {
                  setLastError(result ? std::nullopt : std::optional<QString>(result.error()));
                  setBusy(false);
                  promise->finish();
              })
        .onCanceled(this, [this, promise] {
            setBusy(false);
            promise->finish();
        });
    return promise->future();
}

QFuture<void> UserStore::signOut()
{
    setBusy(true);
    auto promise = startedPromise();
    // Serves the result and the cancel handler alike, and also clears the error of an earlier
    // action.
    auto finish = [this, promise] {
        publishSession(std::nullopt, std::nullopt);
        setLastError(std::nullopt);
        setBusy(false);
        promise->finish();
    };
    // Whatever the server says, the user is signed out here.
    m_auth->signOut().then(this, [finish](Expected<void>) { finish(); }).onCanceled(this, finish);
    return promise->future();
}

} // namespace quorvel
