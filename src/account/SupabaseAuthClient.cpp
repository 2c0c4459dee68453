/*
 * Keeps one signed-in session against a Supabase Auth server: it signs users in and out, renews
 * tokens on a timer, and tells listeners of each change. An operation builds a request, send()
 * turns the reply into JSON or an error, and the handler updates the session, emits the event and
 * then ends the caller's future. setSession() is the usual way to replace the session; it also
 * saves it and plans the next refresh. Store calls run on a one-thread worker. A generation
 * counter, raised whenever the session is replaced, lets restores, refreshes and user lookups that
 * answer late recognise that they are outdated.
 */
#include "account/SupabaseAuthClient.h"

#include "common/JsonError.h"
#include "common/net/ReplyLimits.h"

#include <QDateTime>
#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QUrlQuery>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <utility>

namespace quorvel {

Q_LOGGING_CATEGORY(lcAuthClient, "quorvel.account.client")

namespace {

// Upper bound of the doubling wait between refresh attempts. It is the upper argument of
// std::clamp, so Options::refreshRetryDelay, the lower one, must not exceed five minutes.
constexpr std::chrono::milliseconds kMaxRetryDelay = std::chrono::minutes(5);

const QString kNotConfiguredPrefix = QStringLiteral("The account service is not configured: ");

template <class T>
QFuture<Expected<T>> ready(Expected<T> value)
{
    // Gives operations that fail before any request the same kind of result as the others. The
    // future keeps its result after this local promise is gone, but only because finish() was
    // called; a QPromise destroyed unfinished cancels its future.
    QPromise<Expected<T>> promise;
    promise.start();
    promise.addResult(std::move(value));
    promise.finish();
    return promise.future();
}

// QPromise can only be moved, while a reply handler may have to be copied, so handlers hold the
// promise through a shared pointer. If the last holder goes without calling fulfil(), the future
// ends cancelled instead of waiting for ever.
template <class T>
using SharedPromise = std::shared_ptr<QPromise<Expected<T>>>;

template <class T>
SharedPromise<T> makePromise()
{
    auto promise = std::make_shared<QPromise<Expected<T>>>();
    promise->start();
    return promise;
}

template <class T>
void fulfil(const SharedPromise<T> &promise, Expected<T> value)
{
    // Call this once per promise and after the session and listeners have been dealt with:
    // finish() wakes whoever waits on the future, and they should find the client already up to
    // date.
    promise->addResult(std::move(value));
    promise->finish();
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString serverMessage(const QByteArray &body)
{
    const Expected<Json::Value> document = Json::parse(body);
    if (!document || !document->is_object())
        return {};
    // GoTrue has answered with each of these over its versions.
    for (const char *key : {"msg", "message", "error_description", "error"}) {
        // The order matters, as the first non-empty string wins. For {"error": "invalid_grant",
        // "error_description": "Wrong password"} the description is returned and not the bare
        // code. A value that is not a string is passed over.
        auto it = document->find(key);
        if (it != document->end() && it->is_string() && !it->get_ref<const std::string &>().empty())
            return QString::fromStdString(it->get<std::string>());
    }
    // An empty result makes interpretAnswer() fall back to naming the HTTP status.
    return {};
}

// 4xx answers of the token endpoint mean the refresh token is no longer valid;
// anything else (no answer, 5xx, 429 Too Many Requests) is worth another try
// later.
bool isDefinitiveRefreshFailure(int status) { return status >= 400 && status < 500 && status != 429; }

// Whether `document` has the shape of a session this client stored.
bool isStoredSession(const QByteArray &bytes)
{
    // Only the outer shape written by persist() is checked. Whether the session belongs to this
    // project and can be read is decided later, in finishRestore().
    const Expected<Json::Value> document = Json::parse(bytes);
    return document && document->is_object() && document->contains("project") && (*document)["project"].is_string()
           && document->contains("session") && (*document)["session"].is_object();
}

// Runs on the store's worker: the stored session, after moving one that an
// older version kept under another name (only when it is one of ours: another
// program's entry of that name is left alone).
Expected<std::optional<QByteArray>> readStoredSession(SecretStore &storage, const QString &key,
                                                      const std::shared_ptr<SecretStore> &legacy,
                                                      const QString &legacyKey)
{
    Expected<std::optional<QByteArray>> stored = storage.read(key);
    // The old name is tried only when the new one was read successfully and holds nothing. A read
    // error is passed on as it is, so an older session never stands in for one that could not be
    // read.
    if (!stored || stored->has_value() || !legacy || legacyKey.isEmpty())
        return stored;
    // Trouble with the old entry is not reported: an unreadable, absent or foreign one gives the
    // same result as an empty store.
    Expected<std::optional<QByteArray>> old = legacy->read(legacyKey);
    if (!old || !old->has_value() || !isStoredSession(**old))
        return stored;
    // Write first, remove second, so that at least one copy exists at every moment. If the write
    // fails, the old entry stays, its session is used for this run, and the next start tries the
    // move again.
    if (Expected<void> moved = storage.write(key, **old); !moved) {
        qCWarning(lcAuthClient).noquote() << "The stored session could not be moved to its new name:" << moved.error();
        return old;
    }
    if (Expected<void> removed = legacy->remove(legacyKey); !removed)
        qCWarning(lcAuthClient).noquote() << "The session under its old name could not be removed:" << removed.error();
    return old;
}

} // namespace

SupabaseAuthClient::SupabaseAuthClient(const QString &projectUrl, const QString &anonKey,
                                       std::shared_ptr<SecretStore> storage, Options options,
                                       QObject *parent)
    : QObject(parent), m_anonKey(anonKey), m_storage(std::move(storage)), m_options(std::move(options))
{
    // A single thread makes the store calls run in the order they were queued, so the removal of a
    // sign-out cannot be overtaken by the write of an earlier sign-in.
    m_storeWorker.setMaxThreadCount(1);
    // A lasting thread: the keychain backends keep per-thread state.
    m_storeWorker.setExpiryTimeout(-1);

    m_network = new QNetworkAccessManager(this);
    // A redirect would carry the bearer token to another address.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    // Each timeout decides for itself whether to refresh or to wait further, so the timer must not
    // repeat on its own.
    m_refreshTimer.setSingleShot(true);
    connect(&m_refreshTimer, &QTimer::timeout, this, &SupabaseAuthClient::autoRefresh);

    Expected<QUrl> url = checkProjectUrl(projectUrl, anonKey);
    if (!url) {
        // A client with bad settings stays usable as an object: the store is not read, there is no
        // session, and operations that need the server return this text at once.
        m_configurationError = url.error();
        return;
    }
    m_projectUrl = *url;
    // Comes last because the answer is checked against m_projectUrl. It only queues the read;
    // finishRestore() runs later from the event loop, which leaves the creator time to add
    // listeners.
    restore();
}

SupabaseAuthClient::~SupabaseAuthClient()
{
    m_refreshTimer.stop();
    // Cleared early so that nothing done during the teardown can call out to a listener.
    m_listeners.clear();
    // Pending answers must not reach a half-destroyed client; their promises end
    // cancelled when the connections holding them go.
    for (QNetworkReply *reply : m_network->findChildren<QNetworkReply *>()) {
        // Disconnect before abort: abort() emits finished(), which would otherwise run the
        // handler, and with it the session logic, inside the destructor.
        reply->disconnect(this);
        reply->abort();
    }
    // Queued writes and removals are finished, not dropped, so a sign-out just before exit still
    // reaches the store. The destructor can therefore block for as long as the store takes to
    // answer.
    m_storeWorker.waitForDone();
}

Expected<QUrl> SupabaseAuthClient::checkProjectUrl(const QString &projectUrl, const QString &anonKey)
{
    const QString text = projectUrl.trimmed();
    if (text.isEmpty() || anonKey.trimmed().isEmpty())
        return makeError(kNotConfiguredPrefix
                         + QStringLiteral("no Supabase project URL and anon key are set."));
    // Strict mode refuses malformed text instead of repairing it. User info, query and fragment
    // are refused because makeRequest() appends its own path and query to this URL, and the URL
    // text also serves as the project's identity in the stored session.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return makeError(kNotConfiguredPrefix
                         + QStringLiteral("the Supabase project URL \"%1\" is not a valid https address.").arg(text));
    if (scheme == QLatin1String("http") && !isLoopbackHost(url.host()))
        return makeError(kNotConfiguredPrefix
                         + QStringLiteral("the Supabase project URL must use https (plain http is accepted only for localhost)."));
    return url;
}

std::chrono::milliseconds SupabaseAuthClient::refreshDelay() const
{
    // Returns -1 when no refresh is planned, for example when signed out, with automatic refresh
    // off, or while a refresh request is under way.
    return std::chrono::milliseconds(m_refreshTimer.isActive() ? m_refreshTimer.remainingTime() : -1);
}

// ---- listeners ----

AuthSubscription SupabaseAuthClient::onAuthStateChange(Listener listener)
{
    const quint64 id = m_nextListenerId++;
    m_listeners.emplace(id, std::move(listener));
    // The subscription may outlive the client; the guarded pointer then turns its removal into a
    // no-op. Ids are not reused, so a late removal cannot hit another listener.
    QPointer<SupabaseAuthClient> self(this);
    AuthSubscription subscription([self, id] {
        if (self)
            self->m_listeners.erase(id);
    });
    // The stored session is not known yet, so the InitialSession call is put off until
    // finishRestore(). The listener is already registered, though, and hears a SignedIn that
    // happens before then.
    if (m_restoring) {
        m_awaitingInitialSession.push_back(id);
        return subscription;
    }
    const std::optional<AuthSession> session = m_session;
    if (auto it = m_listeners.find(id); it != m_listeners.end()) {
        // The call works on a copy, because the listener may remove itself and so destroy the
        // stored function while it is running. It happens before this method returns, so the
        // caller does not hold its subscription yet.
        const Listener call = it->second;
        call(AuthChangeEvent::InitialSession, session);
    }
    return subscription;
}

void SupabaseAuthClient::emitEvent(AuthChangeEvent event)
{
    // Session and ids are fixed before the first call. Every listener of this round is given the
    // same session even if one of them signs out, and a listener added during the round does not
    // hear this event.
    const std::optional<AuthSession> session = m_session;
    std::vector<quint64> ids;
    for (const auto &entry : m_listeners)
        ids.push_back(entry.first);
    // A listener may remove itself or another one while being called.
    for (quint64 id : ids) {
        // Looked up again for each id, since an earlier listener may have removed this one.
        auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        const Listener call = it->second;
        call(event, session);
    }
}

// ---- session keeping ----

void SupabaseAuthClient::restore()
{
    std::shared_ptr<SecretStore> storage = m_storage;
    if (!storage)
        return;
    // The keychain may wait for the user to unlock it: the read runs on the
    // store's worker like every other store call, and the client is signed out
    // until it answers.
    m_restoring = true;
    // Remembered so that finishRestore() can tell whether a sign-in or sign-out took place while
    // the store was being read.
    const quint64 generation = m_generation;
    // The task captures the store and the names by value and does not touch the client from the
    // worker thread. Passing `this` to then() brings the answer back to the client's own thread.
    QtConcurrent::run(&m_storeWorker,
                      [storage, key = m_options.storageKey, legacy = m_options.legacyStorage,
                       legacyKey = m_options.legacyStorageKey] {
                          return readStoredSession(*storage, key, legacy, legacyKey);
                      })
        .then(this, [this, generation](Expected<std::optional<QByteArray>> stored) {
            finishRestore(generation, stored);
        });
}

void SupabaseAuthClient::finishRestore(quint64 generation, const Expected<std::optional<QByteArray>> &stored)
{
    // Cleared before any listener is called, so one that registers another listener from its
    // callback gets the session at once instead of joining a list that has already been handed
    // out.
    m_restoring = false;
    if (generation != m_generation) {
        // A sign-in or sign-out came first; its session stands.
    } else if (!stored) {
        qCWarning(lcAuthClient).noquote() << "The stored session could not be read:" << stored.error();
    } else if (stored.value()) {
        const Expected<Json::Value> parsed = Json::parse(*stored.value());
        // Starts as the not-JSON error, which stands if parsing failed; otherwise the attempt
        // below replaces it with a session or with its own error.
        Expected<AuthSession> session = makeError(QStringLiteral("it is not JSON."));
        if (parsed) {
            session = Json::attempt([&] {
                // The comparison is by URL text as persist() wrote it, so the same address with
                // and without a trailing slash counts as two projects.
                const Json::Value &document = *parsed;
                // A session belongs to the project that made it: never offer its
                // tokens to another server after the project URL setting changed.
                if (Json::field(document, "project", Json::readString) != m_projectUrl.toString())
                    throw JsonError("the session belongs to another project");
                return AuthSession::fromJson(Json::required(document, "session"), QDateTime::currentSecsSinceEpoch());
            });
        }
        if (!session) {
            qCWarning(lcAuthClient).noquote() << "The stored session is not used:" << session.error();
        } else {
            // Set directly and not through setSession(), which would write back to the store what
            // was just read from it. An expired session is accepted too: scheduleRefresh() then
            // renews it with no wait.
            m_session = std::move(session.value());
            ++m_generation;
            scheduleRefresh();
        }
    }
    // Those who listened meanwhile hear the session now known.
    const std::vector<quint64> waiting = std::exchange(m_awaitingInitialSession, {});
    const std::optional<AuthSession> session = m_session;
    for (quint64 id : waiting) {
        auto it = m_listeners.find(id);
        if (it == m_listeners.end())
            continue;
        const Listener call = it->second;
        call(AuthChangeEvent::InitialSession, session);
    }
}

void SupabaseAuthClient::setSession(std::optional<AuthSession> session)
{
    // The new session must be in place before the steps below, as persist() and scheduleRefresh()
    // read it. Callers emit the event themselves afterwards, because the same change may be a
    // sign-in, a refresh or a sign-out.
    m_session = std::move(session);
    ++m_generation;
    // A refresh begun for the old session no longer speaks for this one.
    m_refreshInFlight.reset();
    m_retryDelay = std::chrono::milliseconds(0);
    persist();
    scheduleRefresh();
}

void SupabaseAuthClient::persist()
{
    std::shared_ptr<SecretStore> storage = m_storage;
    if (!storage)
        return;
    const QString key = m_options.storageKey;
    std::optional<QByteArray> secret;
    // This shape is also read by isStoredSession() and finishRestore(), so the three have to
    // change together.
    if (m_session) {
        Json::Value document = Json::Value::object();
        document["project"] = Json::string(m_projectUrl.toString());
        document["session"] = m_session->toJson();
        secret = QByteArray::fromStdString(document.dump());
    }
    // Everything is captured by value, so the task saves the session as it was at this call even
    // if it changes before the worker gets to it. No secret means signed out and removes the
    // entry. A failure is only logged; the session in memory stays valid.
    m_storeWorker.start([storage, key, secret] {
        const Expected<void> done = secret ? storage->write(key, *secret) : storage->remove(key);
        if (!done)
            qCWarning(lcAuthClient).noquote()
                << (secret ? "The session is kept in memory only for this run:"
                           : "The stored session could not be removed:")
                << done.error();
    });
}

qint64 SupabaseAuthClient::refreshDueIn(const AuthSession &session) const
{
    // Times from the server are range-checked when read (AuthSession), so this
    // difference cannot overflow.
    return session.expiresAt - QDateTime::currentSecsSinceEpoch() - qint64(m_options.refreshMargin.count());
}

void SupabaseAuthClient::scheduleRefresh()
{
    // Any earlier plan is dropped first, so signing out or having automatic refresh turned off
    // leaves no timer running.
    m_refreshTimer.stop();
    if (!m_options.autoRefreshToken || !m_session)
        return;
    // A retry delay other than zero takes precedence over the token's own end. Without one, a
    // token with 3600 s left and a margin of 60 s waits 3540 s; with 30 s left the result is -30,
    // raised to 0, and the refresh starts from the next timer event.
    std::chrono::milliseconds delay = m_retryDelay;
    if (delay.count() == 0) {
        // The server states the end of a token in wall-clock seconds; the wait
        // itself runs on the timer's monotonic clock.
        delay = std::chrono::seconds(std::max<qint64>(0, refreshDueIn(*m_session)));
    }
    // QTimer takes an int of milliseconds (about 24 days); a longer wait is
    // simply resumed by the early timeout, which schedules again.
    const qint64 capped = std::min<qint64>(delay.count(), qint64(24) * 24 * 3600 * 1000);
    // For a refresh due in 30 days the timer fires after 24, autoRefresh() finds 6 days left and
    // calls this method again. The cap of 2,073,600,000 ms stays below the int limit of
    // 2,147,483,647.
    m_refreshTimer.start(std::chrono::milliseconds(capped));
}

void SupabaseAuthClient::autoRefresh()
{
    if (!m_session)
        return;
    // During a retry wait the due time is not asked, since the wait itself was the plan. Otherwise
    // a timeout that comes early, through the cap or a changed system clock, only plans anew.
    if (m_retryDelay.count() == 0 && refreshDueIn(*m_session) > 0) {
        scheduleRefresh();
        return;
    }
    refreshSession();
}

Expected<AuthSession> SupabaseAuthClient::readSession(const Json::Value &answer) const
{
    Expected<AuthSession> session = Json::attempt(
        [&] { return AuthSession::fromJson(answer, QDateTime::currentSecsSinceEpoch()); });
    if (!session)
        return makeError(QStringLiteral("The account server sent a session that cannot be read (%1).")
                             .arg(session.error()));
    return session;
}

// ---- HTTP ----

QNetworkRequest SupabaseAuthClient::makeRequest(const QString &path,
                                                const QList<std::pair<QString, QString>> &query,
                                                const QString &bearer) const
{
    QUrl url = m_projectUrl;
    QString basePath = url.path();
    // Trailing slashes go first, so a project path of "/base/" gives "/base/auth/v1/token" and not
    // a double slash.
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + QStringLiteral("/auth/v1") + path);
    if (!query.isEmpty()) {
        QUrlQuery urlQuery;
        urlQuery.setQueryItems(query);
        url.setQuery(urlQuery);
    }
    QNetworkRequest request(url);
    // The anon key names the project in every request. The bearer is the same key for calls made
    // without a user, and the access token for /user and /logout.
    request.setRawHeader("apikey", m_anonKey.toUtf8());
    request.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    request.setRawHeader("Accept", "application/json");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Answers carry tokens and user data, so they are neither taken from a cache nor put into one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    return request;
}

void SupabaseAuthClient::send(const QByteArray &verb, const QNetworkRequest &request,
                              const std::optional<Json::Value> &body, Done done)
{
    const QByteArray bytes = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    QNetworkReply *reply = m_network->sendCustomRequest(request, verb, bytes);
    ReplyLimits::apply(reply, m_options.requestDeadline, kMaxAnswerBytes);
    // The client is the context object of this connection, which is what lets the destructor cut
    // all handlers off with disconnect(this).
    connect(reply, &QNetworkReply::finished, this, [reply, done = std::move(done)] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Status 0 means that no HTTP answer came; refreshSession() relies on it to tell an
        // unreachable server from a refusal.
        done(interpret(reply), status.isValid() ? status.toInt() : 0);
    });
}

Expected<Json::Value> SupabaseAuthClient::interpret(QNetworkReply *reply)
{
    // Limits are checked first, so a reply cut off by one is reported as late or too large and not
    // as a network error or broken JSON.
    switch (ReplyLimits::breach(*reply)) {
    case ReplyLimits::Breach::deadline:
        return makeError(QStringLiteral("The account service did not answer in time."));
    case ReplyLimits::Breach::oversized:
        return makeError(QStringLiteral("The account server sent an answer larger than %1.")
                             .arg(ReplyLimits::sizeText(kMaxAnswerBytes)));
    case ReplyLimits::Breach::none:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QByteArray body = reply->readAll();
    if (!status.isValid()) {
        return makeError(QStringLiteral("Could not reach the account server at %1: %2")
                             .arg(reply->url().host(), reply->errorString()));
    }
    return interpretAnswer(status.toInt(), body);
}

Expected<Json::Value> SupabaseAuthClient::interpretAnswer(int code, const QByteArray &body)
{
    // Redirects end here as errors too, since they are not followed.
    if (code < 200 || code >= 300) {
        const QString message = serverMessage(body);
        if (!message.isEmpty())
            return makeError(message);
        return makeError(QStringLiteral("The account server answered with HTTP status %1.").arg(code));
    }
    // An empty success body becomes an empty object, so calls that only need to know whether they
    // succeeded, such as signOut(), do not fail for lack of JSON.
    if (body.trimmed().isEmpty())
        return Json::Value(Json::Value::object());
    Expected<Json::Value> document = Json::parse(body);
    if (!document && document.error() == Json::tooDeepError())
        return makeError(QStringLiteral("The account server sent an answer nested more than %1 levels deep.")
                             .arg(Json::kMaxDepth));
    if (!document)
        return makeError(QStringLiteral("The account server sent an answer that is not JSON."));
    return document;
}

// ---- operations ----

QFuture<Expected<AuthSession>> SupabaseAuthClient::signInWithPassword(const QString &email,
                                                                       const QString &password)
{
    if (!m_configurationError.isEmpty())
        return ready<AuthSession>(makeError(m_configurationError));
    Json::Value body = Json::Value::object();
    body["email"] = Json::string(email);
    body["password"] = Json::string(password);
    auto promise = makePromise<AuthSession>();
    send("POST", makeRequest(QStringLiteral("/token"), {{QStringLiteral("grant_type"), QStringLiteral("password")}}, m_anonKey),
         body, [this, promise](Expected<Json::Value> answer, int) {
             if (!answer)
                 return fulfil<AuthSession>(promise, makeError(answer.error()));
             Expected<AuthSession> session = readSession(*answer);
             if (session) {
                 // The session is copied here because the result is moved into the promise below.
                 setSession(*session);
                 emitEvent(AuthChangeEvent::SignedIn);
             }
             fulfil(promise, std::move(session));
         });
    return promise->future();
}

QFuture<Expected<SupabaseAuthClient::SignUpResult>>
SupabaseAuthClient::signUp(const QString &email, const QString &password, const Json::Value &data)
{
    if (!m_configurationError.isEmpty())
        return ready<SignUpResult>(makeError(m_configurationError));
    Json::Value body = Json::Value::object();
    body["email"] = Json::string(email);
    body["password"] = Json::string(password);
    // Anything other than an object is replaced by an empty one.
    body["data"] = data.is_object() ? data : Json::Value::object();
    auto promise = makePromise<SignUpResult>();
    send("POST", makeRequest(QStringLiteral("/signup"), {}, m_anonKey), body,
         [this, promise](Expected<Json::Value> answer, int) {
             if (!answer)
                 return fulfil<SignUpResult>(promise, makeError(answer.error()));
             const Json::Value &document = *answer;
             if (document.is_object() && document.contains("access_token")) {
                 Expected<AuthSession> session = readSession(document);
                 if (!session)
                     return fulfil<SignUpResult>(promise, makeError(session.error()));
                 setSession(*session);
                 emitEvent(AuthChangeEvent::SignedIn);
                 // Answers from the local copy, not from m_session, which a listener may have
                 // cleared during the event.
                 return fulfil<SignUpResult>(promise, SignUpResult{*session, session->user});
             }
             // Confirmation pending: the answer is the new user itself (older
             // servers wrap it as {"user": …, "session": null}).
             Expected<AuthUser> user = Json::attempt([&] {
                 // A top-level "id" marks the user itself. Without it "user" is tried, and if that
                 // is absent too, fromJson() is given the whole document and its error is
                 // reported.
                 const Json::Value *wrapped = document.is_object() && !document.contains("id")
                                                  ? Json::optional(document, "user")
                                                  : nullptr;
                 return AuthUser::fromJson(wrapped ? *wrapped : document);
             });
             if (!user)
                 return fulfil<SignUpResult>(
                     promise, makeError(QStringLiteral("The account server sent a user that cannot be read (%1).")
                                            .arg(user.error())));
             // The missing session tells the caller that nobody is signed in yet; the client's own
             // session is left as it was.
             fulfil<SignUpResult>(promise, SignUpResult{std::nullopt, *user});
         });
    return promise->future();
}

QFuture<Expected<void>> SupabaseAuthClient::resetPasswordForEmail(const QString &email,
                                                                   const std::optional<QUrl> &redirectTo)
{
    if (!m_configurationError.isEmpty())
        return ready<void>(makeError(m_configurationError));
    QList<std::pair<QString, QString>> query;
    if (redirectTo)
        query.append({QStringLiteral("redirect_to"), redirectTo->toString(QUrl::FullyEncoded)});
    Json::Value body = Json::Value::object();
    body["email"] = Json::string(email);
    auto promise = makePromise<void>();
    send("POST", makeRequest(QStringLiteral("/recover"), query, m_anonKey), body,
         [promise](Expected<Json::Value> answer, int) {
             fulfil<void>(promise, answer ? Expected<void>() : Expected<void>(makeError(answer.error())));
         });
    return promise->future();
}

QFuture<Expected<void>> SupabaseAuthClient::signOut(SignOutScope scope)
{
    if (!m_session) {
        // A session still being read from the store would sign the user back
        // in: it is dropped, and its stored copy removed.
        if (m_restoring && scope != SignOutScope::Others) {
            // The removal queues behind the read on the one-thread worker, so it also deletes a
            // session that the read has just moved to the new name. The raised generation makes
            // finishRestore() ignore what was read.
            setSession(std::nullopt);
            emitEvent(AuthChangeEvent::SignedOut);
        }
        return ready<void>(Expected<void>());
    }
    // Copied before the session is cleared, as the request still needs it. The sign-out takes
    // effect here without waiting for the server; if the request fails, the future carries the
    // error but the user stays signed out locally.
    const QString accessToken = m_session->accessToken;
    if (scope != SignOutScope::Others) {
        setSession(std::nullopt);
        emitEvent(AuthChangeEvent::SignedOut);
    }
    const QString scopeName = scope == SignOutScope::Global  ? QStringLiteral("global")
                              : scope == SignOutScope::Local ? QStringLiteral("local")
                                                             : QStringLiteral("others");
    auto promise = makePromise<void>();
    send("POST", makeRequest(QStringLiteral("/logout"), {{QStringLiteral("scope"), scopeName}}, accessToken),
         std::nullopt, [promise](Expected<Json::Value> answer, int) {
             fulfil<void>(promise, answer ? Expected<void>() : Expected<void>(makeError(answer.error())));
         });
    return promise->future();
}

QFuture<Expected<AuthSession>> SupabaseAuthClient::refreshSession()
{
    if (!m_configurationError.isEmpty())
        return ready<AuthSession>(makeError(m_configurationError));
    if (!m_session)
        return ready<AuthSession>(makeError(QStringLiteral("Nobody is signed in.")));
    // Callers that ask during a refresh share its future, so the same refresh token is not sent
    // twice at once.
    if (m_refreshInFlight)
        return *m_refreshInFlight;

    // No timeout should fire while the request is out. Each outcome plans the timer again, through
    // setSession() or scheduleRefresh().
    m_refreshTimer.stop();
    const quint64 generation = m_generation;
    Json::Value body = Json::Value::object();
    body["refresh_token"] = Json::string(m_session->refreshToken);
    auto promise = makePromise<AuthSession>();
    m_refreshInFlight = promise->future();
    QNetworkRequest request =
        makeRequest(QStringLiteral("/token"), {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}}, m_anonKey);
    send("POST", request, body, [this, promise, generation](Expected<Json::Value> answer, int status) {
        // An outdated answer leaves m_refreshInFlight alone, because by now it may belong to a
        // refresh of the newer session.
        if (generation != m_generation) {
            // A sign-in or sign-out came first; its session stands.
            return fulfil<AuthSession>(promise,
                                       makeError(QStringLiteral("The session changed while it was being refreshed.")));
        }
        // Reset before the listeners are called, so a refresh requested from a callback starts a
        // new request instead of getting the future of this finished one.
        m_refreshInFlight.reset();
        Expected<AuthSession> session = answer ? readSession(*answer) : Expected<AuthSession>(makeError(answer.error()));
        if (session) {
            // Saved first, because setSession() sets the delay back to zero and the doubling below
            // would otherwise start over each time.
            const std::chrono::milliseconds previousRetry = m_retryDelay;
            setSession(*session);
            const quint64 refreshed = m_generation;
            emitEvent(AuthChangeEvent::TokenRefreshed);
            // The generation is compared first because a listener may have signed out during the
            // event, which would leave m_session empty.
            if (refreshed == m_generation && refreshDueIn(*m_session) <= 0) {
                // The new session is already due for renewal: renewing it at once
                // would ask the server again and again, writing the keychain
                // each time. Wait as after a failure.
                m_retryDelay = std::clamp(previousRetry * 2, m_options.refreshRetryDelay, kMaxRetryDelay);
                scheduleRefresh();
            }
        } else if (!answer && isDefinitiveRefreshFailure(status)) {
            // The server no longer accepts this session: it is over here too.
            setSession(std::nullopt);
            emitEvent(AuthChangeEvent::SignedOut);
        } else {
            // No usable answer: keep the session and try again later.
            m_retryDelay = std::clamp(m_retryDelay * 2, m_options.refreshRetryDelay, kMaxRetryDelay);
            scheduleRefresh();
        }
        fulfil(promise, std::move(session));
    });
    return promise->future();
}

QFuture<Expected<AuthUser>> SupabaseAuthClient::user()
{
    if (!m_configurationError.isEmpty())
        return ready<AuthUser>(makeError(m_configurationError));
    if (!m_session)
        return ready<AuthUser>(makeError(QStringLiteral("Nobody is signed in.")));
    // Lets the handler drop the update if the session was replaced meanwhile, so one account's
    // user is not written into another's session. The caller still receives the user that was
    // read.
    const quint64 generation = m_generation;
    auto promise = makePromise<AuthUser>();
    send("GET", makeRequest(QStringLiteral("/user"), {}, m_session->accessToken), std::nullopt,
         [this, promise, generation](Expected<Json::Value> answer, int) {
             if (!answer)
                 return fulfil<AuthUser>(promise, makeError(answer.error()));
             Expected<AuthUser> user = Json::attempt([&] { return AuthUser::fromJson(*answer); });
             if (!user)
                 return fulfil<AuthUser>(
                     promise, makeError(QStringLiteral("The account server sent a user that cannot be read (%1).")
                                            .arg(user.error())));
             if (generation == m_generation && m_session && !(m_session->user == *user)) {
                 // The tokens stay as they are, so a refresh under way still counts.
                 m_session->user = *user;
                 // Reached only when the record differs, so repeated lookups of an unchanged user
                 // neither write to the store nor disturb listeners.
                 persist();
                 emitEvent(AuthChangeEvent::UserUpdated);
             }
             fulfil(promise, std::move(user));
         });
    return promise->future();
}

} // namespace quorvel
