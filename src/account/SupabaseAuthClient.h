#pragma once

#include "account/AuthChangeEvent.h"
#include "account/AuthSession.h"
#include "account/AuthSubscription.h"
#include "account/SecretStore.h"
#include "common/Expected.h"
#include "common/Json.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace quorvel {

// A small client of the Supabase Auth REST API ("/auth/v1/…"): password sign-in,
// sign-up, the password-reset e-mail, sign-out, token refresh and the current
// user. It keeps the session in a SecretStore, restores it when created,
// refreshes the access token before it ends and reports auth-state events.
//
// Lives on the main thread; events and results are delivered there.
// Only https reaches a remote server; plain http is accepted for loopback
// addresses only (local test servers). A client whose project URL or key is
// unusable is "not configured": each operation fails with that message.
class SupabaseAuthClient final : public QObject {
    Q_OBJECT
public:
    struct Options {
        // The secret-store key of the session.
        QString storageKey = QStringLiteral("app.auth");
        // Where an older version kept the session: when `storageKey` holds
        // nothing, a session found here is moved there once.
        std::shared_ptr<SecretStore> legacyStorage;
        QString legacyStorageKey;
        bool autoRefreshToken = true;
        // The access token is renewed this long before it ends.
        std::chrono::seconds refreshMargin{60};
        // First wait before a refresh that failed for want of the server is tried
        // again; each further failure doubles it, up to five minutes. A server
        // that hands out sessions already due for renewal waits as long.
        std::chrono::milliseconds refreshRetryDelay{10000};
        // Every request ends within this time, whatever the server does.
        std::chrono::milliseconds requestDeadline{30000};
    };

    // The largest answer read from the server.
    static constexpr qint64 kMaxAnswerBytes = 1024 * 1024;

    // The answer to a sign-up: a session when the account is usable at once,
    // else only the user, whose e-mail must be confirmed first.
    struct SignUpResult {
        std::optional<AuthSession> session;
        AuthUser user;
    };

    enum class SignOutScope { Global, Local, Others };

    using Listener = std::function<void(AuthChangeEvent, const std::optional<AuthSession> &)>;

    SupabaseAuthClient(const QString &projectUrl, const QString &anonKey,
                       std::shared_ptr<SecretStore> storage, Options options,
                       QObject *parent = nullptr);
    ~SupabaseAuthClient() override;

    // Why the client cannot be used; empty when it can.
    QString configurationError() const { return m_configurationError; }
    // The usable project URL, or an error saying why there is none.
    static Expected<QUrl> checkProjectUrl(const QString &projectUrl, const QString &anonKey);

    // An HTTP answer of the server: its JSON, or the error it stands for (the
    // server's message for a status outside 2xx). The body comes from the
    // network; public so that the decoder can be tried on its own.
    static Expected<Json::Value> interpretAnswer(int status, const QByteArray &body);

    // The session held now (restored from the store or made by a sign-in); no
    // network, no expiry check. None while the stored session is still being
    // read.
    std::optional<AuthSession> currentSession() const { return m_session; }
    // Whether the stored session is still being read. The store (a keychain
    // that may wait for the user to unlock it) is read off the calling thread,
    // so a client is usable at once and signed out until the store answers.
    bool isRestoring() const { return m_restoring; }

    // Registers a listener. Its first call is the initial-session event with the
    // session held now (or none): made before this returns, or once the stored
    // session has been read.
    [[nodiscard]] AuthSubscription onAuthStateChange(Listener listener);

    QFuture<Expected<AuthSession>> signInWithPassword(const QString &email, const QString &password);
    // `data` becomes the new user's "user_metadata".
    QFuture<Expected<SignUpResult>> signUp(const QString &email, const QString &password,
                                           const Json::Value &data);
    QFuture<Expected<void>> resetPasswordForEmail(const QString &email,
                                                  const std::optional<QUrl> &redirectTo);
    // Scopes Global and Local drop the local session and report the sign-out
    // before the server is asked, so the local sign-out holds even when the call
    // fails. Without a session nothing happens.
    QFuture<Expected<void>> signOut(SignOutScope scope = SignOutScope::Global);
    // A refresh already under way is shared rather than repeated: the server may
    // revoke a refresh token that is used twice.
    QFuture<Expected<AuthSession>> refreshSession();
    // The signed-in user as the server knows it now.
    QFuture<Expected<AuthUser>> user();

    // Whether an automatic refresh is waiting, and how long until it runs.
    bool isRefreshScheduled() const { return m_refreshTimer.isActive(); }
    std::chrono::milliseconds refreshDelay() const;

private:
    // The answer's JSON or error, and its HTTP status (0 when none came).
    using Done = std::function<void(Expected<Json::Value>, int)>;

    QNetworkRequest makeRequest(const QString &path, const QList<std::pair<QString, QString>> &query,
                                const QString &bearer) const;
    void send(const QByteArray &verb, const QNetworkRequest &request,
              const std::optional<Json::Value> &body, Done done);
    static Expected<Json::Value> interpret(QNetworkReply *reply);

    void restore();
    void finishRestore(quint64 generation, const Expected<std::optional<QByteArray>> &stored);
    // Replaces the session (or clears it), stores it and reschedules refresh.
    void setSession(std::optional<AuthSession> session);
    void persist();
    // Seconds until the session is due for renewal (0 or less: due now).
    qint64 refreshDueIn(const AuthSession &session) const;
    void scheduleRefresh();
    void autoRefresh();
    void emitEvent(AuthChangeEvent event);
    Expected<AuthSession> readSession(const Json::Value &answer) const;

    QUrl m_projectUrl;
    QString m_anonKey;
    QString m_configurationError;
    std::shared_ptr<SecretStore> m_storage;
    Options m_options;
    QNetworkAccessManager *m_network = nullptr;

    std::optional<AuthSession> m_session;
    // Counts every change of the session, so that the answer of a refresh begun
    // for an older session is dropped.
    quint64 m_generation = 0;

    std::map<quint64, Listener> m_listeners;
    quint64 m_nextListenerId = 1;
    bool m_restoring = false;
    // Listeners registered while restoring: they hear the initial session once
    // it is known.
    std::vector<quint64> m_awaitingInitialSession;

    QTimer m_refreshTimer;
    std::chrono::milliseconds m_retryDelay{0};
    std::optional<QFuture<Expected<AuthSession>>> m_refreshInFlight;

    // One worker, so store writes and removals keep their order.
    QThreadPool m_storeWorker;
};

} // namespace quorvel
