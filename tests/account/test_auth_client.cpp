/*
 * Tests SupabaseAuthClient, which talks to the auth server over HTTP, and AuthService, which turns
 * its sessions into profiles. A fake server records the requests and plays scripted answers, while
 * a secret store in memory stands in for the keychain. A test usually stores a session and scripts
 * the answers, builds a client with makeClient(), which waits until the stored session has been
 * read, and then awaits the future of the operation. Results are checked in four places: the
 * returned value, the recorded requests, the events gathered by EventLog and the stored document,
 * which is polled because writes lag behind the answers. Dead, slow, flooding and refusing servers
 * and failing stores check that errors end in time, carry a readable text and leave the session in
 * the right state.
 */
#include "AccountTestSupport.h"
#include "FakeAuthServer.h"
#include "MemorySecretStore.h"
#include "support/HostileHttpServer.h"
#include "support/NestedJson.h"

#include "account/AuthService.h"
#include "account/KeychainSecretStore.h"
#include "account/SupabaseAuthClient.h"

#include <QSignalSpy>
#include <functional>
#include <QTcpServer>
#include <QtTest>

// Lets these types travel through QVariant, which addColumn() and QFETCH use. The macro has to
// stand outside namespaces.
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<QUrl>)

using namespace quorvel;
using namespace AccountTest;

namespace {

// Keeps the token alone instead of the whole session: it is enough to tell sessions apart, and
// nullopt records that the event carried none.
struct RecordedEvent {
    AuthChangeEvent event;
    std::optional<QString> accessToken;
};

// Collects every auth-state event of a client while alive.
class EventLog {
public:
    // Subscribing calls the callback at once with InitialSession, so a log has one entry as soon
    // as it is built and later events start at index 1. The callback keeps this object's address,
    // so a log has to stay where it was created.
    explicit EventLog(SupabaseAuthClient &client)
        : m_subscription(client.onAuthStateChange([this](AuthChangeEvent event, const std::optional<AuthSession> &s) {
              events.push_back({event, s ? std::optional<QString>(s->accessToken) : std::nullopt});
          }))
    {
    }
    // Must stay declared before m_subscription. Members are built in that order, and the first
    // event is pushed while the subscription is still being set up.
    std::vector<RecordedEvent> events;

private:
    // Declared last and so destroyed first, which ends the callbacks before the vector goes away.
    AuthSubscription m_subscription;
};

// A port on 127.0.0.1 with nothing listening: a server that is down.
quint16 closedPort()
{
    // Port 0 lets the system pick a free port. Closing it again leaves a number where connections
    // are refused at once, so tests of a dead server need not sit out a timeout.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace

// There is no cleanup(): init() replaces the server and the store, and the clients are local to
// the tests, so they are gone before that happens.
class TestAuthClient : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<FakeAuthServer> m_server;
    // Shared with the clients, so a test can prepare the entry beforehand and inspect it while the
    // client is still using it.
    std::shared_ptr<MemorySecretStore> m_store;

    // A client whose stored session has been read.
    std::unique_ptr<SupabaseAuthClient> makeClient(SupabaseAuthClient::Options options = {})
    {
        // Set over whatever the caller passed, so that the client reads the same entry that
        // storeSession() writes and storedDocumentWhen() polls.
        options.storageKey = kStorageKey;
        auto client = std::make_unique<SupabaseAuthClient>(m_server->url(), kAnonKey, m_store, options);
        waitRestored(*client);
        return client;
    }
    // The session is read in the background, and until that is done currentSession() may be empty
    // although one is stored. Tests that build a client by hand call this themselves.
    static void waitRestored(const SupabaseAuthClient &client)
    {
        // qFatal ends the run. A failed QVERIFY would only return from this helper, and the test
        // would go on with a client that is not ready.
        if (!QTest::qWaitFor([&] { return !client.isRestoring(); }, 10000))
            qFatal("the stored session was not read in time");
    }
    // Writes the entry directly, bypassing the client, so it must come before the client is built.
    // An empty project means this test's server; tests of a dead server pass that server's
    // address, since a session for another project is not used.
    void storeSession(const Json::Value &session, const QString &project = {})
    {
        m_store->put(kStorageKey, storedSession(project.isEmpty() ? m_server->url() : project, session));
    }
    // Store calls run on the client's worker after the call that caused them
    // has answered: wait for the stored document to reach the state the test
    // expects (a loaded machine may take far longer than a moment), then read it.
    // The first short wait gives a wrong write a chance to land when the
    // expected state is already there.
    std::optional<Json::Value> storedDocumentWhen(const std::function<bool(const std::optional<Json::Value> &)> &ready)
    {
        QTest::qWait(20);
        std::optional<Json::Value> document;
        // The result of the wait is dropped on purpose. After 10 s the last document read is
        // returned, and the caller's own check reports what was wrong with it.
        QTest::qWaitFor(
            [&] {
                // The entry is parsed again on each poll, so the value returned is the one that
                // ready() accepted. A missing entry becomes nullopt, which lets callers wait for a
                // removal too.
                const std::optional<QByteArray> entry = m_store->entry(kStorageKey);
                document = entry ? std::optional<Json::Value>(Json::Value::parse(entry->toStdString())) : std::nullopt;
                return ready(document);
            },
            10000);
        return document;
    }
    std::optional<Json::Value> storedDocument()
    {
        // Accepts the first document found. Where an older one is already stored, as after a
        // refresh, use storedDocumentWhen() with a condition on the content.
        return storedDocumentWhen([](const std::optional<Json::Value> &document) { return bool(document); });
    }
    bool storedDocumentRemoved()
    {
        // True once the entry is gone; false if a document is still there when the wait runs out.
        return !storedDocumentWhen([](const std::optional<Json::Value> &document) { return !document; });
    }

private slots:
    void init()
    {
        m_server = std::make_unique<FakeAuthServer>();
        QVERIFY(m_server->start());
        m_store = std::make_shared<MemorySecretStore>();
    }

    // ---- configuration ----

    void projectUrlRules_data()
    {
        // https is accepted for a remote host, plain http for the local machine alone. User info
        // in the URL and an empty key are refused too.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("usable");
        QTest::newRow("https") << "https://abc.supabase.co" << "k" << true;
        QTest::newRow("https with a path prefix") << "https://example.com/base/" << "k" << true;
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:54321" << "k" << true;
        QTest::newRow("http on localhost") << "http://localhost:54321" << "k" << true;
        QTest::newRow("http on ::1") << "http://[::1]:54321" << "k" << true;
        QTest::newRow("http remote") << "http://abc.supabase.co" << "k" << false;
        QTest::newRow("http on a LAN address") << "http://192.168.1.10" << "k" << false;
        QTest::newRow("other scheme") << "ftp://abc.supabase.co" << "k" << false;
        QTest::newRow("no host") << "https://" << "k" << false;
        QTest::newRow("not a URL") << "abc supabase" << "k" << false;
        QTest::newRow("user info") << "https://me:pw@abc.supabase.co" << "k" << false;
        QTest::newRow("empty URL") << "" << "k" << false;
        QTest::newRow("blank URL") << "   " << "k" << false;
        QTest::newRow("empty key") << "https://abc.supabase.co" << "" << false;
    }
    void projectUrlRules()
    {
        QFETCH(QString, url);
        QFETCH(QString, key);
        QFETCH(bool, usable);
        // A static check that needs no client and sends nothing, so the rows can name hosts that
        // do not have to exist.
        const Expected<QUrl> checked = SupabaseAuthClient::checkProjectUrl(url, key);
        QCOMPARE(checked.hasValue(), usable);
        if (!usable)
            QVERIFY2(checked.error().startsWith("The account service is not configured: "), qPrintable(checked.error()));
    }

    // An unusable configuration fails every operation with its reason, sends
    // nothing and does not even read the stored session.
    void notConfiguredFailsEveryOperation()
    {
        storeSession(sessionJson("a1", "r1"));
        // Plain http to a remote host is the fault chosen here, which is why the reason has to
        // mention https.
        SupabaseAuthClient client(QStringLiteral("http://auth.example.com"), kAnonKey, m_store, {});
        const QString reason = client.configurationError();
        QVERIFY(reason.contains("https"));
        QVERIFY(!client.currentSession());

        // The futures end with the same text that configurationError() gives, so a user sees the
        // cause whichever action was tried first.
        QCOMPARE(await(client.signInWithPassword("a@b.c", "pw")).error(), reason);
        QCOMPARE(await(client.signUp("a@b.c", "pw", Json::Value::object())).error(), reason);
        QCOMPARE(await(client.resetPasswordForEmail("a@b.c", std::nullopt)).error(), reason);
        QCOMPARE(await(client.refreshSession()).error(), reason);
        QVERIFY(await(client.signOut()).hasValue()); // nobody to sign out
        QVERIFY(m_server->requests().isEmpty());
    }

    // ---- sign-in ----

    void signInSendsPasswordGrant()
    {
        // Follows one sign-in through its effects: the request, the returned session, the events
        // and the stored document.
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1"));
        auto client = makeClient();
        EventLog log(*client);

        // Spaces and capitals are there on purpose. They must go out unchanged, while the
        // session's e-mail below is the one from the server's answer.
        const Expected<AuthSession> session = await(client->signInWithPassword(" Ann@Example.com ", "p w"));
        QVERIFY2(session.hasValue(), why(session).constData());
        QCOMPARE(session->accessToken, QString("access-1"));
        QCOMPARE(session->user.email, std::optional<QString>("ann@example.com"));

        QCOMPARE(m_server->requests().size(), 1);
        const FakeAuthServer::Request &request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("/auth/v1/token"));
        QCOMPARE(request.query.queryItemValue("grant_type"), QString("password"));
        // Before sign-in there is no user token, so the project key serves both as apikey and as
        // bearer token.
        QCOMPARE(request.header("apikey"), kAnonKey.toUtf8());
        QCOMPARE(request.header("authorization"), "Bearer " + kAnonKey.toUtf8());
        QVERIFY(request.header("content-type").startsWith("application/json"));
        // Texts go out exactly as typed.
        QCOMPARE(request.json(), Json::Value({{"email", " Ann@Example.com "}, {"password", "p w"}}));

        QCOMPARE(client->currentSession()->accessToken, QString("access-1"));
        // The first event dates from subscribing and has no session, the second is the sign-in. A
        // sign-in announced twice would give three.
        QCOMPARE(log.events.size(), size_t(2));
        QCOMPARE(log.events[0].event, AuthChangeEvent::InitialSession);
        QCOMPARE(log.events[0].accessToken, std::nullopt);
        QCOMPARE(log.events[1].event, AuthChangeEvent::SignedIn);
        QCOMPARE(log.events[1].accessToken, std::optional<QString>("access-1"));

        // The future is finished before the worker has written the entry, so the document has to
        // be waited for.
        const std::optional<Json::Value> stored = storedDocument();
        QVERIFY(stored);
        // The project is stored along with the session so that a client for another project can
        // tell that it is not meant for it.
        QCOMPARE((*stored)["project"], Json::Value(m_server->url().toStdString()));
        QCOMPARE((*stored)["session"]["refresh_token"], Json::Value("refresh-1"));
    }

    void projectPathPrefixIsKept()
    {
        // The URL below ends in a slash, and the path must still come out as
        // /proxy/auth/v1/recover, with the prefix kept and no doubled slash.
        m_server->setResponse("POST /proxy/auth/v1/recover", 200, Json::Value::object());
        SupabaseAuthClient client(m_server->url() + "/proxy/", kAnonKey, m_store, {});
        QVERIFY(await(client.resetPasswordForEmail("a@b.c", std::nullopt)).hasValue());
        QCOMPARE(m_server->requests().first().path, QString("/proxy/auth/v1/recover"));
    }

    void serverErrorTexts_data()
    {
        // The text is taken from the field the server used. Where error and error_description are
        // both present, the description wins; an answer that is not JSON gives a text with the
        // status instead. Success answers that hold no usable session fail as well.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("msg") << 400 << QByteArray(R"({"code":400,"error_code":"invalid_credentials","msg":"Invalid login credentials"})")
                             << "Invalid login credentials";
        QTest::newRow("error_description") << 400 << QByteArray(R"({"error":"invalid_grant","error_description":"Email not confirmed"})")
                                           << "Email not confirmed";
        QTest::newRow("message") << 429 << QByteArray(R"({"message":"Too many requests"})") << "Too many requests";
        QTest::newRow("error only") << 400 << QByteArray(R"({"error":"invalid_request"})") << "invalid_request";
        QTest::newRow("no JSON") << 502 << QByteArray("<html>Bad gateway</html>")
                                 << "The account server answered with HTTP status 502.";
        QTest::newRow("success without a session") << 200 << QByteArray(R"({"user":null})")
                                                    << "The account server sent a session that cannot be read";
        QTest::newRow("success not JSON") << 200 << QByteArray("ok") << "The account server sent an answer that is not JSON.";
        // 600 KB, under the 1 MiB cap: copying the user's metadata would recurse 300,000 deep.
        QByteArray deep = QByteArray::fromStdString(sessionJson("access-1", "refresh-1").dump());
        // Guards the replacement below: if the text were not found, the answer would stay an
        // ordinary session and the row would test nothing.
        QVERIFY(deep.contains(R"("user_metadata":{"display_name":"Ann"})"));
        deep.replace(R"("user_metadata":{"display_name":"Ann"})",
                     R"("user_metadata":{"a":)" + test::nestedArrays(300000) + "}");
        QTest::newRow("success nested 300,000 deep")
            << 200 << deep << "The account server sent an answer nested more than 64 levels deep.";
    }
    void serverErrorTexts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        // Takes the body as raw bytes, because some rows send answers that are not JSON.
        m_server->setResponse("POST /auth/v1/token?grant_type=password", {status, body});
        auto client = makeClient();
        const Expected<AuthSession> session = await(client->signInWithPassword("a@b.c", "wrong"));
        QVERIFY(!session.hasValue());
        // Compares the beginning only, which leaves room for details after the fixed part of a
        // message.
        QVERIFY2(session.error().startsWith(message), qPrintable(session.error()));
        QVERIFY(!client->currentSession());
        // A failed sign-in must leave nothing in the secret store either.
        QVERIFY(!m_store->entry(kStorageKey));
    }

    void serverDownIsReported()
    {
        // Built by hand because makeClient() uses the fake server's URL. The error names the host
        // without the port, and the cause follows the colon.
        SupabaseAuthClient client(QStringLiteral("http://127.0.0.1:%1").arg(closedPort()), kAnonKey, m_store, {});
        const Expected<AuthSession> session = await(client.signInWithPassword("a@b.c", "pw"));
        QVERIFY(!session.hasValue());
        QVERIFY2(session.error().startsWith("Could not reach the account server at 127.0.0.1: "), qPrintable(session.error()));
    }

    // A redirect would hand the password to another address: it is not followed,
    // not even to another path of the same server.
    void redirectsAreNotFollowed()
    {
        // With status 307 an HTTP client repeats the same method and body at the new address, so
        // following it would send the password again.
        m_server->setResponse("POST /auth/v1/token?grant_type=password",
                              {307, QByteArray(R"({"msg":"moved"})"), {{"Location", "/elsewhere/token"}}});
        // The other path would hand out a valid session. A client that followed the redirect would
        // therefore sign in, and the checks below would fail.
        m_server->setResponse("POST /elsewhere/token", 200, sessionJson("access-1", "refresh-1"));
        auto client = makeClient();
        const Expected<AuthSession> session = await(client->signInWithPassword("a@b.c", "pw"));
        QVERIFY(!session.hasValue());
        // The redirect is treated as an ordinary error answer, so the text comes from its body.
        QCOMPARE(session.error(), QString("moved"));
        QTest::qWait(100); // a followed redirect would arrive now
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(m_server->requestsTo("/elsewhere/token").isEmpty());
        QVERIFY(!client->currentSession());
    }

    // A server that never answers, drips its answer or floods a huge one ends the
    // request within its deadline, with a text for the user.
    void slowAndHugeAnswersEnd_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        const QString late = QStringLiteral("The account service did not answer in time.");
        const QString huge = QStringLiteral("The account server sent an answer larger than 1 MiB.");
        QTest::newRow("silent") << "silent" << late;
        QTest::newRow("drip") << "drip" << late;
        QTest::newRow("huge, announced") << "announced" << huge;
        QTest::newRow("huge, not announced") << "unannounced" << huge;
    }
    void slowAndHugeAnswersEnd()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        // Declared before the client and so destroyed after it: the client does not lose its
        // server while it is still shutting down.
        std::unique_ptr<HostileHttpServer> hostile;
        QString url = m_server->url();
        // The fake server can play the silent case by holding its answer. Dripping and flooding
        // need a server that controls how the body is sent.
        if (kind == "silent") {
            m_server->setHolding(true);
        } else {
            // The flood is 256 MiB (256 << 20 = 268,435,456 bytes), far above the 1 MiB limit. One
            // row announces the size beforehand; in the other the client has to notice while
            // reading.
            hostile = std::make_unique<HostileHttpServer>(
                kind == "drip" ? HostileHttpServer::Answer::dripping()
                               : HostileHttpServer::Answer::flooding(qint64(256) << 20, kind == "announced"));
            url = hostile->url(QString()).toString();
        }
        SupabaseAuthClient::Options options;
        // Shortened so that the silent and dripping rows end quickly. Dripping shows that the
        // deadline covers the whole request and is not extended by each byte that arrives.
        options.requestDeadline = std::chrono::seconds(1);
        SupabaseAuthClient client(url, kAnonKey, m_store, options);
        QElapsedTimer clock;
        clock.start();
        const Expected<AuthSession> session = await(client.signInWithPassword("a@b.c", "pw"));
        QCOMPARE(session.error(), message);
        // Leaves plenty of room over the 1 s deadline for a loaded machine, while still catching a
        // request that does not end by itself.
        QVERIFY2(clock.elapsed() < 8000, QByteArray::number(clock.elapsed()));
        // Shows that the client hung up instead of reading on and discarding. The limit is 32 MiB
        // rather than 1, because data already in the system's buffers counts as sent.
        if (hostile)
            QVERIFY2(hostile->bodyBytesSent < (qint64(32) << 20), QByteArray::number(hostile->bodyBytesSent));
        m_server->setHolding(false);
    }

    // Times from the server are range-checked before any arithmetic: values
    // that would overflow are refused, and the refresh of an accepted session is
    // always planned.
    void serverTimesAreRangeChecked_data()
    {
        // expires_in is a span and has to be added to the current time, where 2^63-1 would
        // overflow; expires_at is a point in time. Both have a lowest and a highest accepted
        // value.
        QTest::addColumn<QByteArray>("times");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("expires_in 2^63-1") << QByteArray(R"("expires_in": 9223372036854775807)") << false;
        QTest::newRow("expires_at -2^63") << QByteArray(R"("expires_at": -9223372036854775808)") << false;
        QTest::newRow("expires_at 2^63-1") << QByteArray(R"("expires_at": 9223372036854775807)") << false;
        QTest::newRow("expires_in negative") << QByteArray(R"("expires_in": -1)") << false;
        QTest::newRow("expires_at in the year 9999") << QByteArray(R"("expires_at": 253402300799)") << true;
        // 100 years of 365.25 days are 36,525 days of 86,400 s, which makes 3,155,760,000 s. That
        // no longer fits 32 bits but is accepted.
        QTest::newRow("expires_in of a century") << QByteArray(R"("expires_in": 3155760000)") << true;
    }
    void serverTimesAreRangeChecked()
    {
        QFETCH(QByteArray, times);
        QFETCH(bool, accepted);
        // Put together as text so that the numbers reach the client digit by digit, without
        // passing through the types of a JSON library first.
        const QByteArray answer = R"({"access_token":"access-1","refresh_token":"refresh-1","token_type":"bearer",)" + times
                                  + R"(,"user":)" + QByteArray::fromStdString(userJson().dump()) + "}";
        m_server->setResponse("POST /auth/v1/token?grant_type=password", {200, answer});
        auto client = makeClient();
        const Expected<AuthSession> session = await(client->signInWithPassword("a@b.c", "pw"));
        QCOMPARE(session.hasValue(), accepted);
        if (!accepted) {
            QVERIFY2(session.error().contains("out of range"), qPrintable(session.error()));
            QVERIFY(!client->currentSession());
            return;
        }
        QVERIFY(client->isRefreshScheduled());
        // QTimer waits at most about 24 days; the wait is resumed after that.
        QVERIFY(client->refreshDelay() > std::chrono::hours(24 * 20));
    }

    // ---- sign-up ----

    void signUpWithSession()
    {
        m_server->setResponse("POST /auth/v1/signup", 200, sessionJson("access-new", "refresh-new"));
        // Goes through AuthService, so this covers the way from a typed name to the request and
        // from the session back to a profile.
        AuthService service({m_server->url(), kAnonKey, std::nullopt}, m_store);
        const Expected<AuthService::SignedIn> result = await(service.signUp("ann@example.com", "secret", QString("Ann")));
        QVERIFY2(result.hasValue(), why(result).constData());
        QCOMPARE(result->accessToken, QString("access-new"));
        QCOMPARE(result->profile.id, kUserIdUpper);

        const FakeAuthServer::Request request = m_server->requests().first();
        QCOMPARE(request.path, QString("/auth/v1/signup"));
        QCOMPARE(request.header("apikey"), kAnonKey.toUtf8());
        QCOMPARE(request.header("authorization"), "Bearer " + kAnonKey.toUtf8());
        // The name travels in the data object beside the credentials. The comparison covers the
        // whole body, so an extra field would fail it.
        QCOMPARE(request.json(), Json::Value({{"email", "ann@example.com"},
                                              {"password", "secret"},
                                              {"data", {{"display_name", "Ann"}}}}));
        QVERIFY(service.currentSession());
    }

    void signUpNameSent_data()
    {
        // The optional separates no name from an empty one. Only a missing name is replaced, by
        // the part before the first @, so "@example.com" gives an empty text. An empty name given
        // by the caller is sent as it is.
        QTest::addColumn<QString>("email");
        QTest::addColumn<std::optional<QString>>("displayName");
        QTest::addColumn<QString>("sent");
        QTest::newRow("given") << "ann@example.com" << std::optional<QString>("Ann B") << "Ann B";
        QTest::newRow("empty counts as given") << "ann@example.com" << std::optional<QString>("") << "";
        QTest::newRow("spaces") << "ann@example.com" << std::optional<QString>("  ") << "  ";
        QTest::newRow("none: before the first @") << "ann@x@example.com" << std::optional<QString>() << "ann";
        QTest::newRow("none, no @") << "ann" << std::optional<QString>() << "ann";
        QTest::newRow("none, leading @") << "@example.com" << std::optional<QString>() << "";
    }
    void signUpNameSent()
    {
        QFETCH(QString, email);
        QFETCH(std::optional<QString>, displayName);
        QFETCH(QString, sent);
        m_server->setResponse("POST /auth/v1/signup", 200, sessionJson("a", "r"));
        AuthService service({m_server->url(), kAnonKey, std::nullopt}, m_store);
        // The result is not looked at, since this test is about the request alone.
        await(service.signUp(email, "pw", displayName));
        QCOMPARE(m_server->requests().first().json()["data"]["display_name"], Json::Value(sent.toStdString()));
    }

    void signUpWithConfirmationPending_data()
    {
        // The server may send the user alone or wrapped beside a null session. The message names
        // the address from the answer and falls back to the typed one when the answer has none.
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("user alone") << QByteArray::fromStdString(userJson(QString("new@example.com")).dump())
                                    << "Email confirmation required for new@example.com. Please check your inbox.";
        QTest::newRow("wrapped user without e-mail")
            << QByteArray::fromStdString(Json::Value({{"user", userJson(std::nullopt)}, {"session", nullptr}}).dump())
            << "Email confirmation required for typed@example.com. Please check your inbox.";
    }
    void signUpWithConfirmationPending()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        m_server->setResponse("POST /auth/v1/signup", {200, answer});
        AuthService service({m_server->url(), kAnonKey, std::nullopt}, m_store);
        std::vector<std::optional<QString>> tokens;
        // Called at once with the state at that moment, which accounts for the single entry
        // expected at the end. A pending confirmation must not look like a sign-in to the
        // listener.
        service.listen([&](std::optional<UserProfile>, std::optional<QString> token) { tokens.push_back(token); });
        const Expected<AuthService::SignedIn> result = await(service.signUp("typed@example.com", "pw", std::nullopt));
        QVERIFY(!result.hasValue());
        QCOMPARE(result.error(), message);
        QVERIFY(!service.currentSession());
        QCOMPARE(tokens.size(), size_t(1)); // the initial event only
    }

    // ---- password reset ----

    void resetPassword_data()
    {
        QTest::addColumn<std::optional<QUrl>>("redirect");
        QTest::newRow("no redirect") << std::optional<QUrl>();
        // The redirect has a query of its own. It must arrive as one encoded value and must not be
        // split into parameters of the outer request.
        QTest::newRow("redirect") << std::optional<QUrl>(QUrl("https://quorvel.example/reset?x=1"));
    }
    void resetPassword()
    {
        QFETCH(std::optional<QUrl>, redirect);
        m_server->setResponse("POST /auth/v1/recover", 200, Json::Value::object());
        AuthService service({m_server->url(), kAnonKey, redirect}, m_store);
        QVERIFY(await(service.resetPassword("ann@example.com")).hasValue());
        const FakeAuthServer::Request request = m_server->requests().first();
        QCOMPARE(request.path, QString("/auth/v1/recover"));
        QCOMPARE(request.header("apikey"), kAnonKey.toUtf8());
        // The body holds the e-mail alone in both rows; the redirect goes into the query.
        QCOMPARE(request.json(), Json::Value({{"email", "ann@example.com"}}));
        QCOMPARE(request.query.hasQueryItem("redirect_to"), bool(redirect));
        // Decoded fully and compared as a QUrl, so the test does not depend on which characters
        // the client chose to escape.
        if (redirect)
            QCOMPARE(QUrl(request.query.queryItemValue("redirect_to", QUrl::FullyDecoded)), *redirect);
    }

    void resetPasswordFailure()
    {
        // A limit on the request rate is reported in the server's own words, so the user learns
        // how long to wait.
        m_server->setResponse("POST /auth/v1/recover", 429, {{"msg", "For security purposes, you can only request this once every 60 seconds"}});
        auto client = makeClient();
        const Expected<void> result = await(client->resetPasswordForEmail("ann@example.com", std::nullopt));
        QCOMPARE(result.error(), QString("For security purposes, you can only request this once every 60 seconds"));
    }

    // ---- sign-out ----

    void signOutDropsSessionBeforeAskingServer()
    {
        // Sign-out has a local half and a server half. The held answer separates the two, so the
        // local half can be checked while the server is still silent.
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/logout", {204, QByteArray()});
        auto client = makeClient();
        EventLog log(*client);
        // Set after the client is ready and before signOut(), so the logout request is the one
        // held back.
        m_server->setHolding(true);

        QFuture<Expected<void>> done = client->signOut();
        // Local sign-out is complete before the server has answered.
        QVERIFY(!client->currentSession());
        // Checked without waiting: the event is sent from within signOut() itself.
        QCOMPARE(log.events.back().event, AuthChangeEvent::SignedOut);
        QTRY_COMPARE(m_server->heldCount(), 1);
        // The entry disappears while the server still holds the request, so ending the app at this
        // moment would not bring the session back.
        QVERIFY(storedDocumentRemoved());

        m_server->releaseAll();
        QVERIFY(await(done).hasValue());
        const FakeAuthServer::Request request = m_server->requests().first();
        QCOMPARE(request.path, QString("/auth/v1/logout"));
        QCOMPARE(request.query.queryItemValue("scope"), QString("global"));
        // The request carries the user's own token although the session has already been dropped,
        // so the token has to be kept for it.
        QCOMPARE(request.header("authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(request.header("apikey"), kAnonKey.toUtf8());
    }

    void signOutWhileServerIsDown()
    {
        const QString project = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        // Stored for the dead address, or the client would refuse the session and there would be
        // nobody to sign out.
        storeSession(sessionJson("access-1", "refresh-1"), project);
        SupabaseAuthClient::Options options;
        options.storageKey = kStorageKey;
        SupabaseAuthClient client(project, kAnonKey, m_store, options);
        waitRestored(client);
        QVERIFY(client.currentSession());
        EventLog log(client);

        const Expected<void> result = await(client.signOut());
        // The failed request is reported, yet the session, the event and the stored entry are
        // dealt with as in a successful sign-out.
        QVERIFY(!result.hasValue());
        QVERIFY(!client.currentSession());
        QCOMPARE(log.events.back().event, AuthChangeEvent::SignedOut);
        QVERIFY(storedDocumentRemoved());
    }

    void signOutWithoutSessionSendsNothing()
    {
        auto client = makeClient();
        EventLog log(*client);
        QVERIFY(await(client->signOut()).hasValue());
        QVERIFY(m_server->requests().isEmpty());
        // The one event is from subscribing: without a session there is no SignedOut to announce.
        QCOMPARE(log.events.size(), size_t(1));
    }

    // ---- refresh ----

    void refreshSuccess()
    {
        // The refresh token is sent in the body and the project key as bearer token, so a refresh
        // does not depend on the old access token still being valid.
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, sessionJson("access-2", "refresh-2"));
        auto client = makeClient();
        EventLog log(*client);

        const Expected<AuthSession> session = await(client->refreshSession());
        QVERIFY2(session.hasValue(), why(session).constData());
        const FakeAuthServer::Request request = m_server->requests().first();
        QCOMPARE(request.path, QString("/auth/v1/token"));
        QCOMPARE(request.query.queryItemValue("grant_type"), QString("refresh_token"));
        QCOMPARE(request.header("authorization"), "Bearer " + kAnonKey.toUtf8());
        QCOMPARE(request.json(), Json::Value({{"refresh_token", "refresh-1"}}));

        QCOMPARE(client->currentSession()->accessToken, QString("access-2"));
        QCOMPARE(log.events.back().event, AuthChangeEvent::TokenRefreshed);
        QCOMPARE(log.events.back().accessToken, std::optional<QString>("access-2"));
        // Waits for the new token by its value, because the old document is in place from the
        // start and would satisfy storedDocument() at once.
        const std::optional<Json::Value> stored = storedDocumentWhen([](const std::optional<Json::Value> &document) {
            return document && (*document)["session"]["refresh_token"] == Json::Value("refresh-2");
        });
        QVERIFY(stored);
        QCOMPARE((*stored)["session"]["refresh_token"], Json::Value("refresh-2"));
    }

    // Two refreshes at once share one request: refresh tokens are single-use.
    void concurrentRefreshesShareOneRequest()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, sessionJson("access-2", "refresh-2"));
        auto client = makeClient();
        // Neither call is awaited before the other is made, so the second finds the first still
        // running and joins it. Both futures then end with the same answer.
        QFuture<Expected<AuthSession>> first = client->refreshSession();
        QFuture<Expected<AuthSession>> second = client->refreshSession();
        QVERIFY(await(first).hasValue());
        QVERIFY(await(second).hasValue());
        QCOMPARE(m_server->requests().size(), 1);
    }

    // A revoked refresh token ends the session; a server that cannot answer
    // leaves it in place and tries again later.
    void refreshFailure_data()
    {
        // 400 and 401 say that the token itself is refused, so the session is over. 429 and the
        // 5xx statuses describe the server's condition and say nothing about the token, so the
        // session stays.
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("revoked (400)") << 400 << true;
        QTest::newRow("unauthorised (401)") << 401 << true;
        QTest::newRow("too many requests (429)") << 429 << false;
        QTest::newRow("server error (500)") << 500 << false;
        QTest::newRow("unavailable (503)") << 503 << false;
    }
    void refreshFailure()
    {
        QFETCH(int, status);
        QFETCH(bool, signedOut);
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", status,
                              {{"msg", "Invalid Refresh Token: Refresh Token Not Found"}});
        auto client = makeClient();
        EventLog log(*client);

        const Expected<AuthSession> session = await(client->refreshSession());
        QVERIFY(!session.hasValue());
        // The text is not checked for 500 and 503; for these two it is enough that the refresh
        // fails and the session survives.
        if (status != 500 && status != 503)
            QCOMPARE(session.error(), QString("Invalid Refresh Token: Refresh Token Not Found"));
        QCOMPARE(!client->currentSession(), signedOut);
        // Waits for the state that the row expects: no document after a refused token, an
        // unchanged one otherwise.
        QCOMPARE(bool(storedDocumentWhen(
                     [&](const std::optional<Json::Value> &document) { return bool(document) == !signedOut; })),
                 !signedOut);
        if (signedOut) {
            QCOMPARE(log.events.back().event, AuthChangeEvent::SignedOut);
        } else {
            // A temporary failure is not announced. Listeners still hold a valid session, and the
            // retry checked below is planned in silence.
            QCOMPARE(log.events.size(), size_t(1));
            QVERIFY(client->isRefreshScheduled());
        }
    }

    void refreshAfterServerDownIsRetried()
    {
        const QString project = QStringLiteral("http://127.0.0.1:%1").arg(closedPort());
        storeSession(sessionJson("access-1", "refresh-1"), project);
        SupabaseAuthClient::Options options;
        options.storageKey = kStorageKey;
        // A known delay makes the plan measurable. The check for more than 3 s allows up to 1 s to
        // pass between planning and looking.
        options.refreshRetryDelay = std::chrono::milliseconds(4000);
        SupabaseAuthClient client(project, kAnonKey, m_store, options);
        waitRestored(client);
        QVERIFY(!await(client.refreshSession()).hasValue());
        QVERIFY(client.currentSession());
        QVERIFY(client.isRefreshScheduled());
        QVERIFY(client.refreshDelay() > std::chrono::milliseconds(3000));
    }

    // A token about to end is renewed without being asked.
    void autoRefreshBeforeExpiry()
    {
        // The first token lasts 30 s. With a margin of 60 s its refresh is due immediately, so the
        // test need not wait for a real expiry.
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1", 30));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, sessionJson("access-2", "refresh-2", 3600));
        auto client = makeClient(); // margin 60 s > 30 s left
        EventLog log(*client);
        QVERIFY(await(client->signInWithPassword("a@b.c", "pw")).hasValue());
        // Nobody calls refreshSession() here; the event can come only from the client's own timer.
        QTRY_COMPARE(log.events.back().event, AuthChangeEvent::TokenRefreshed);
        QCOMPARE(client->currentSession()->accessToken, QString("access-2"));
        // The next one is planned for about an hour less the margin.
        QVERIFY(client->isRefreshScheduled());
        // 3600 s less 60 s is 3540 s, or 59 minutes. The limit of 55 leaves room for a slow
        // machine.
        QVERIFY(client->refreshDelay() > std::chrono::minutes(55));
    }

    // A server that hands out sessions already expired gets no storm of
    // refreshes (each would write the keychain): after the first, the client
    // waits as after a failure.
    void expiredSessionsBackOff()
    {
        // The stored session ended 10 s ago, so the client refreshes as soon as it has been
        // restored.
        storeSession(sessionJson("access-0", "refresh-0", -10));
        Json::Value expired = sessionJson("access-1", "refresh-1", 0);
        // Set explicitly, so the refreshed session is in the past as well and would be due again
        // at once.
        expired["expires_at"] = QDateTime::currentSecsSinceEpoch() - 10;
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, expired);
        SupabaseAuthClient::Options options;
        options.refreshRetryDelay = std::chrono::seconds(10);
        auto client = makeClient(options);
        QTRY_COMPARE(m_server->requests().size(), 1);
        // Long enough for a storm to show, yet well below the 10 s retry delay, so the planned
        // retry does not add a second request.
        QTest::qWait(2000);
        QCOMPARE(m_server->requests().size(), 1);
        QCOMPARE(client->currentSession()->accessToken, QString("access-1"));
        QVERIFY(client->isRefreshScheduled());
        // About 8 of the 10 s should be left after the 2 s wait; 4 allows for a slow machine.
        QVERIFY(client->refreshDelay() > std::chrono::seconds(4));
        // At most one write, for the one refreshed session.
        QVERIFY2(m_store->writes() <= 1, QByteArray::number(m_store->writes()));
    }

    void noAutoRefreshWhenTurnedOff()
    {
        // With 5 s left the token is already inside the refresh margin, so the client would send a
        // refresh at once if the option did not stop it.
        storeSession(sessionJson("access-1", "refresh-1", 5));
        SupabaseAuthClient::Options options;
        options.autoRefreshToken = false;
        auto client = makeClient(options);
        QVERIFY(!client->isRefreshScheduled());
        QTest::qWait(50);
        QVERIFY(m_server->requests().isEmpty());
    }

    // A refresh answered after the user signed out must not sign them back in.
    void refreshAnswerAfterSignOutIsDropped()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, sessionJson("access-2", "refresh-2"));
        m_server->setResponse("POST /auth/v1/logout", {204, QByteArray()});
        auto client = makeClient();
        // Switched on after the client is ready, so that the refresh reaches the server but gets
        // no answer yet.
        m_server->setHolding(true);
        QFuture<Expected<AuthSession>> refresh = client->refreshSession();
        // Without this wait the sign-out could overtake a request that has not gone out, and the
        // late answer would not be tested.
        QTRY_COMPARE(m_server->heldCount(), 1);
        QFuture<Expected<void>> signOut = client->signOut();
        // Holding ends before the release, so requests that arrive later in the test are answered
        // directly.
        m_server->setHolding(false);
        m_server->releaseAll();
        // The server did answer with a session, but the caller must get a failure, as that session
        // belongs to a user who has left.
        QVERIFY(!await(refresh).hasValue());
        await(signOut);
        QVERIFY(!client->currentSession());
        QVERIFY(storedDocumentRemoved());

        // The next session's refresh is its own request, with its own token.
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-3", "refresh-3"));
        QVERIFY(await(client->signInWithPassword("a@b.c", "pw")).hasValue());
        // Drops the earlier requests from the record, so the count below is that of the last
        // refresh alone.
        m_server->clearRequests();
        QVERIFY(await(client->refreshSession()).hasValue());
        QCOMPARE(m_server->requests().size(), 1);
        // Using refresh-3 shows that nothing of the dropped refresh, neither its token nor its
        // pending request, is carried over into the new session.
        QCOMPARE(m_server->requests().first().json(), Json::Value({{"refresh_token", "refresh-3"}}));
    }

    // ---- current user ----

    void currentUserUsesAccessToken()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        // The stored session has the name Ann and the server answers Annie, so there is a
        // difference for the client to notice.
        m_server->setResponse("GET /auth/v1/user", 200, userJson(QString("ann@example.com"), {{"display_name", "Annie"}}));
        auto client = makeClient();
        EventLog log(*client);
        const Expected<AuthUser> user = await(client->user());
        QVERIFY2(user.hasValue(), why(user).constData());
        const FakeAuthServer::Request request = m_server->requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QString("/auth/v1/user"));
        // This request speaks for the user, so it carries the access token; the project key goes
        // out as apikey only.
        QCOMPARE(request.header("authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(request.header("apikey"), kAnonKey.toUtf8());
        // A changed record updates the session and is announced.
        QCOMPARE(log.events.back().event, AuthChangeEvent::UserUpdated);
        QCOMPARE(client->currentSession()->user.userMetadata["display_name"], Json::Value("Annie"));
    }

    // ---- restore and events ----

    void restoreAtStart()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        auto client = makeClient();
        QCOMPARE(client->currentSession()->accessToken, QString("access-1"));
        QVERIFY(client->isRefreshScheduled());
        // Subscribes after the restore is complete. A late listener still gets InitialSession,
        // with the session as it is at that moment.
        EventLog log(*client);
        QCOMPARE(log.events.size(), size_t(1));
        QCOMPARE(log.events[0].event, AuthChangeEvent::InitialSession);
        QCOMPARE(log.events[0].accessToken, std::optional<QString>("access-1"));
        QVERIFY(m_server->requests().isEmpty()); // no network on restore
    }

    void unusableStoredSessionIsIgnored_data()
    {
        // Rows with the word PROJECT have it replaced by the server's URL in the test. The URL is
        // not known here, because a data slot runs before init() has started the server.
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("not JSON") << QByteArray("garbage");
        QTest::newRow("no tokens") << QByteArray(R"({"project":"PROJECT","session":{"user":{"id":"0b0f3a4e-1c2d-4e5f-8a9b-0c1d2e3f4a5b"}}})");
        // The project and the tokens are fine here, so the id is the one reason left for refusing
        // the session.
        QTest::newRow("user id not a UUID")
            << QByteArray(R"({"project":"PROJECT","session":{"access_token":"a","refresh_token":"r","expires_at":1,"user":{"id":"42"}}})");
        QTest::newRow("another project") << storedSession("https://other.supabase.co", sessionJson("a", "r"));
    }
    void unusableStoredSessionIsIgnored()
    {
        QFETCH(QByteArray, stored);
        stored.replace("PROJECT", m_server->url().toUtf8());
        m_store->put(kStorageKey, stored);
        // Must be registered before the client is built. Qt Test also fails the test if the
        // announced message does not appear, so this checks that the refusal is logged.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The stored session is not used: .*"));
        auto client = makeClient();
        QVERIFY(!client->currentSession());
    }

    // Without a working secret store the session lives in memory for the run.
    void failingStoreKeepsSessionInMemory()
    {
        // Failing covers reading as well as writing: the first warning comes from the restore, the
        // second from saving the new session.
        m_store->setFailing(true);
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The stored session could not be read: .*"));
        auto client = makeClient();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The session is kept in memory only for this run: .*"));
        QVERIFY(await(client->signInWithPassword("a@b.c", "pw")).hasValue());
        // The failed attempt is counted too, so this waits until the worker has tried to save.
        QTRY_COMPARE(m_store->writes(), 1);
        // Gives the warning that follows the failed write time to be logged before the test ends.
        QTest::qWait(20);
        QCOMPARE(client->currentSession()->accessToken, QString("access-1"));
    }

    // With no Secret Service on the bus the keychain fails at once, so the app
    // starts signed out instead of hanging, and keeps sessions in memory.
    void keychainWithoutSecretService()
    {
        // Points the bus address at a socket that does not exist, so the result does not depend on
        // the desktop the test runs on.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvel-test-bus");
        // The timeout is 20 s but the clock below allows 10, so passing shows that the calls
        // failed by themselves and did not run into the timeout.
        KeychainSecretStore keychain(QStringLiteral("quorvel-none.auth"), std::chrono::seconds(20));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!keychain.read(QStringLiteral("k")).hasValue());
        QVERIFY(!keychain.write(QStringLiteral("k"), "v").hasValue());
        QVERIFY(clock.elapsed() < 10000);

        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The stored session could not be read: .*"));
        SupabaseAuthClient client(m_server->url(), kAnonKey, std::make_shared<KeychainSecretStore>(QStringLiteral("quorvel-none.auth")), {});
        // Empty whether or not the failed read has finished, so no wait is needed here.
        QVERIFY(!client.currentSession());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("The session is kept in memory only for this run: .*"));
        QVERIFY(await(client.signInWithPassword("a@b.c", "pw")).hasValue());
        // The keychain refused to save, yet the session is usable for as long as this client
        // lives.
        QVERIFY(client.currentSession());
    }

    // Tokens go to the secret store only: no log line carries one.
    void tokensNeverReachTheLog()
    {
        // Static because a message handler is a plain function pointer, and its lambda cannot
        // capture a local variable.
        static QStringList messages;
        messages.clear();
        QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            messages.append(text);
        });
        // Turns on the debug lines of the account categories too, so the check covers the most
        // talkative output.
        QLoggingCategory::setFilterRules(QStringLiteral("quorvel.account.*=true"));

        // A failing store and a failing refresh lead the client through its error paths, where a
        // careless message would be likeliest to quote its data.
        m_store->setFailing(true);
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("tok-access-1", "tok-refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 500, {{"msg", "down"}});
        {
            // The inner block destroys the client while the handler is still installed, so lines
            // logged at its end are collected as well.
            auto client = makeClient();
            await(client->signInWithPassword("a@b.c", "tok-password"));
            await(client->refreshSession());
            await(client->signOut());
            QTest::qWait(20);
        }
        m_store->setFailing(false);
        // Second case: a stored session of another project is refused with a warning, and the
        // tokens in that document must not be part of it.
        m_store->put(kStorageKey, storedSession("https://other.supabase.co", sessionJson("tok-access-2", "tok-refresh-2")));
        { auto client = makeClient(); }

        // Handler and filter are put back before the checks, since a failed QVERIFY returns at
        // once and would leave them in place for later tests.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        // Without this an empty log would pass the loop below and prove nothing.
        QVERIFY(!messages.isEmpty());
        for (const QString &message : std::as_const(messages))
            QVERIFY2(!message.contains("tok-"), qPrintable(message));
    }

    // ---- the service ----

    void makeProfile_data()
    {
        // A display name is taken over only if it is a text, and an empty one counts; a number,
        // null or an object gives no name. The e-mail comes from the user record, then from the
        // fallback, and is empty if both are missing.
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<std::optional<QString>>("fallback");
        QTest::addColumn<QString>("email");
        QTest::addColumn<std::optional<QString>>("displayName");
        const QByteArray id = R"("id":"0b0f3a4e-1c2d-4e5f-8a9b-0c1d2e3f4a5b")";
        QTest::newRow("name text") << "{" + id + R"(,"email":"a@b.c","user_metadata":{"display_name":"Ann"}})"
                                   << std::optional<QString>() << "a@b.c" << std::optional<QString>("Ann");
        QTest::newRow("name empty text") << "{" + id + R"(,"email":"a@b.c","user_metadata":{"display_name":""}})"
                                         << std::optional<QString>() << "a@b.c" << std::optional<QString>("");
        QTest::newRow("name a number") << "{" + id + R"(,"email":"a@b.c","user_metadata":{"display_name":7}})"
                                       << std::optional<QString>() << "a@b.c" << std::optional<QString>();
        QTest::newRow("name null") << "{" + id + R"(,"email":"a@b.c","user_metadata":{"display_name":null}})"
                                   << std::optional<QString>() << "a@b.c" << std::optional<QString>();
        QTest::newRow("name an object") << "{" + id + R"(,"email":"a@b.c","user_metadata":{"display_name":{"x":1}}})"
                                        << std::optional<QString>() << "a@b.c" << std::optional<QString>();
        QTest::newRow("no metadata") << "{" + id + R"(,"email":"a@b.c"})" << std::optional<QString>() << "a@b.c"
                                     << std::optional<QString>();
        QTest::newRow("no e-mail, fallback") << "{" + id + "}" << std::optional<QString>("typed@b.c") << "typed@b.c"
                                             << std::optional<QString>();
        // An e-mail that is present but null is treated like a missing one.
        QTest::newRow("no e-mail, no fallback") << "{" + id + R"(,"email":null})" << std::optional<QString>() << ""
                                                << std::optional<QString>();
        QTest::newRow("server e-mail wins") << "{" + id + R"(,"email":"a@b.c"})" << std::optional<QString>("typed@b.c")
                                            << "a@b.c" << std::optional<QString>();
    }
    void makeProfile()
    {
        QFETCH(QByteArray, user);
        QFETCH(std::optional<QString>, fallback);
        QFETCH(QString, email);
        QFETCH(std::optional<QString>, displayName);
        // Feeds a record through the same parsing that server answers need, without a server or a
        // client.
        const UserProfile profile = AuthService::makeProfile(AuthUser::fromJson(Json::Value::parse(user.toStdString())), fallback);
        QCOMPARE(profile.id, kUserIdUpper);
        QCOMPARE(profile.email, email);
        QCOMPARE(profile.displayName, displayName);
    }

    void userProfileJson()
    {
        UserProfile profile{kUserIdUpper, "a@b.c", std::nullopt};
        // Compared as bytes, so the order of the keys is fixed, and a missing name is left out
        // rather than written as null.
        QCOMPARE(profile.toJson(), ("{\"id\":\"" + kUserIdUpper + "\",\"email\":\"a@b.c\"}").toUtf8());
        profile.displayName = "Ann";
        QCOMPARE(profile.toJson(), ("{\"id\":\"" + kUserIdUpper + "\",\"email\":\"a@b.c\",\"displayName\":\"Ann\"}").toUtf8());
        QCOMPARE(UserProfile::fromJson(profile.toJson()).value(), profile);
        // When reading, a null name is accepted as no name. The inner parentheses keep the macro
        // from splitting the braces at their commas.
        QCOMPARE(UserProfile::fromJson(R"({"id":"X","email":"","displayName":null})").value(), (UserProfile{"X", "", std::nullopt}));
        // The e-mail may be empty but has to be there; without it the profile is refused.
        QVERIFY(!UserProfile::fromJson(R"({"id":"X"})").hasValue());
    }

    void storageKey()
    {
        // The key is the identifier followed by ".auth", with "app" in place of an empty
        // identifier. Changing this would make sessions already stored impossible to find.
        QCOMPARE(AuthService::storageKey(QString()), QString("app.auth"));
        QCOMPARE(AuthService::storageKey("app.quorvel.Quorvel"), QString("app.quorvel.Quorvel.auth"));
        // Quorvel's own name, not the fallback another program may share.
        QCOMPARE(AuthService::storageKey(AuthService::defaultBundleIdentifier()), kStorageKey);
    }

    // The service passes sessions on, ignores events that carry none of its
    // business, and moves its one registration on a second listen.
    void serviceEvents()
    {
        // A user without an e-mail, to show that a restored session gives an empty text: nothing
        // was typed that could replace it.
        storeSession(sessionJson("access-1", "refresh-1", 3600, userJson(std::nullopt)));
        m_server->setResponse("POST /auth/v1/logout", {204, QByteArray()});
        AuthService service({m_server->url(), kAnonKey, std::nullopt}, m_store);
        // AuthService does its reading through its client, so currentSession() is meaningful only
        // after that client has finished.
        waitRestored(*service.client());
        const std::optional<AuthService::SignedIn> current = service.currentSession();
        QVERIFY(current);
        QCOMPARE(current->profile.email, QString()); // no e-mail, no fallback
        QCOMPARE(current->accessToken, QString("access-1"));

        std::vector<std::optional<QString>> first, second;
        // The listener is called within listen() with the current state, so the vector is filled
        // when the call returns.
        service.listen([&](std::optional<UserProfile> p, std::optional<QString> t) {
            // Profile and token must arrive together or not at all, so a listener can test either
            // one.
            QCOMPARE(bool(p), bool(t));
            first.push_back(t);
        });
        QCOMPARE(first, (std::vector<std::optional<QString>>{QString("access-1")}));
        // Takes the place of the first listener and gets its own initial call.
        service.listen([&](std::optional<UserProfile> p, std::optional<QString> t) {
            QCOMPARE(bool(p), bool(t));
            second.push_back(t);
        });
        await(service.signOut());
        // Still just the initial call: the sign-out reached the second listener and not the first.
        QCOMPARE(first.size(), size_t(1));
        // The restored token, then nullopt for the sign-out. The missing value is how a listener
        // learns that nobody is signed in.
        QCOMPARE(second, (std::vector<std::optional<QString>>{QString("access-1"), std::nullopt}));
    }
};

// Runs with a QCoreApplication, since nothing here draws a widget, so the test needs no display.
QTEST_GUILESS_MAIN(TestAuthClient)
#include "test_auth_client.moc"
