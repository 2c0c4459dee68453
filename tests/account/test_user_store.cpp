/*
 * Runs UserStore against a fake HTTP auth server and an in-memory secret store, and checks the
 * user, jwt, busy flag and last error it publishes. Each test scripts the server's replies, may
 * put a session into the secrets, builds a store and then awaits its actions. Restoring a session
 * and client events reach the store asynchronously, so the tests let the event loop run before
 * they compare. Secrets are put in place before the store is built, because the stored session is
 * read at start. Both the server and the secrets are made anew for every test, while stores built
 * within one test share them, which is how a restart is played.
 */
#include "AccountTestSupport.h"
#include "FakeAuthServer.h"
#include "MemorySecretStore.h"

#include "account/AccountSettings.h"
#include "account/UserStore.h"

#include <QSemaphore>
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QtTest>

using namespace quorvel;
using namespace AccountTest;

namespace {

// A secret store whose reads wait until the test opens the gate, as a locked
// keychain waits for the user.
class GatedSecretStore final : public SecretStore {
public:
    // The inner store stays shared with the fixture, so a test can look at the entries directly,
    // past the gate.
    explicit GatedSecretStore(std::shared_ptr<MemorySecretStore> inner) : m_inner(std::move(inner)) {}

    // Blocks the calling thread, so it must run on a thread other than the test's: the test has to
    // stay free to open the gate.
    Expected<std::optional<QByteArray>> read(const QString &key) override
    {
        // Announced before blocking. A test that acquires readWaiting therefore knows the read has
        // begun and has not yet returned.
        readWaiting.release();
        // The 20 seconds outlast the 10 the tests wait for readWaiting, and turn a gate nobody
        // opens into an error instead of a hang.
        if (!open.tryAcquire(1, 20000))
            return makeError(QStringLiteral("the gate stayed shut"));
        // Puts the permit back, so a single release() by the test opens the gate for good: the
        // count goes 1, 0, 1 with each read.
        open.release(); // later reads pass
        return m_inner->read(key);
    }
    // Writes and removals are not gated, so they can reach the inner store while a read is still
    // held back.
    Expected<void> write(const QString &key, const QByteArray &secret) override { return m_inner->write(key, secret); }
    Expected<void> remove(const QString &key) override { return m_inner->remove(key); }

    // Counts the reads that have started. Both semaphores begin at zero, which for open means
    // shut.
    QSemaphore readWaiting;
    QSemaphore open;

private:
    std::shared_ptr<MemorySecretStore> m_inner;
};

} // namespace

class TestUserStore : public QObject {
    Q_OBJECT

private:
    // Tests that need no special address use this server's URL both for the store and for the
    // project a stored session belongs to.
    std::unique_ptr<FakeAuthServer> m_server;
    // Outlives the stores made in a test, so a second store finds what the first one left behind.
    std::shared_ptr<MemorySecretStore> m_secrets;

    // A store whose stored session has been read.
    std::unique_ptr<UserStore> makeStore(const QString &url = {})
    {
        // An empty url means the fake server. A test that wants a store with no URL at all has to
        // build it itself, as notConfigured does.
        auto store = std::make_unique<UserStore>(
            AuthService::Config{url.isEmpty() ? m_server->url() : url, kAnonKey, std::nullopt}, m_secrets);
        // Read, and published when there was one.
        const bool stored = m_secrets->entry(kStorageKey).has_value();
        // The end of restoring alone is not enough: the user is published by a later event, so
        // with a stored session both are awaited. Only the entry under kStorageKey counts here; a
        // test that starts from the old name must wait for the user on its own.
        if (!QTest::qWaitFor([&] { return !store->auth().client()->isRestoring() && (!stored || store->user()); },
                             10000))
            qFatal("the stored session was not read in time");
        return store;
    }
    void storeSession(const Json::Value &session, const QString &project = {})
    {
        // The project URL is part of the stored text and has to be the one the store is configured
        // with, so a test using another address passes it to both storeSession and makeStore.
        m_secrets->put(kStorageKey, storedSession(project.isEmpty() ? m_server->url() : project, session));
    }
    static void checkInvariant(const UserStore &store)
    {
        // User and jwt are present together or absent together. A failed QCOMPARE marks the test
        // as failed but returns from this helper only, so the caller goes on.
        QCOMPARE(store.user().has_value(), store.jwt().has_value());
    }

private slots:
    // Qt Test calls this before every test function and again before each data row, so neither
    // replies nor secrets carry over.
    void init()
    {
        m_server = std::make_unique<FakeAuthServer>();
        QVERIFY(m_server->start());
        m_secrets = std::make_shared<MemorySecretStore>();
    }

    void startWithoutSession()
    {
        auto store = makeStore();
        QVERIFY(!store->user());
        QVERIFY(!store->jwt());
        QVERIFY(!store->isBusy());
        QVERIFY(!store->lastError());
        // The checks are repeated after this wait because the first event could still have changed
        // the state published at construction.
        QTest::qWait(30); // the initial event arrives
        QVERIFY(!store->user());
        QVERIFY(!store->jwt());
    }

    // The keychain is read off the GUI thread (it may wait for the user to
    // unlock it): the store starts signed out and is signed in once the stored
    // session has been read, without asking the server.
    void startWithStoredSession()
    {
        storeSession(sessionJson("access-1", "refresh-1", 3600, userJson(QString("ann@example.com"), {{"display_name", "Ann"}})));
        auto gated = std::make_shared<GatedSecretStore>(m_secrets);
        // Built directly, since makeStore would wait for a restore that cannot end while the gate
        // is shut.
        UserStore store(AuthService::Config{m_server->url(), kAnonKey, std::nullopt}, gated);
        // The constructor returned while the read still waits.
        QVERIFY(gated->readWaiting.tryAcquire(1, 10000));
        QVERIFY(!store.user());
        QVERIFY(!store.jwt());
        QTest::qWait(30); // the listener is registered; nothing is known yet
        QVERIFY(!store.user());

        // Attached before the gate opens, so the count of 1 below covers the whole restore: the
        // user is published once, not in steps.
        QSignalSpy userChanged(&store, &UserStore::userChanged);
        gated->open.release();
        QTRY_COMPARE(store.user(), std::optional<UserProfile>(UserProfile{kUserIdUpper, "ann@example.com", QString("Ann")}));
        QCOMPARE(store.jwt(), std::optional<QString>("access-1"));
        QCOMPARE(userChanged.count(), 1);
        checkInvariant(store);
        // An empty request list proves that the session came from the secret store alone.
        QVERIFY(m_server->requests().isEmpty());
    }

    // Versions before this one kept the session under the fallback name
    // "app.auth", shared with any program using the same fallback. A session of
    // ours found there is moved once; anything else there is left alone.
    void sessionUnderTheOldNameMovesOnce_data()
    {
        QTest::addColumn<bool>("ours");
        QTest::newRow("a session of ours") << true;
        QTest::newRow("another program's entry") << false;
    }
    void sessionUnderTheOldNameMovesOnce()
    {
        QFETCH(bool, ours);
        const QByteArray old = ours ? storedSession(m_server->url(), sessionJson("access-1", "refresh-1"))
                                    : QByteArray("another program's secret");
        m_secrets->put(kLegacyStorageKey, old);
        auto store = makeStore();
        // Retried because makeStore does not wait for a user when the session lies under the old
        // name.
        QTRY_COMPARE(store->user().has_value(), ours);
        QTRY_COMPARE(m_secrets->entry(kStorageKey), ours ? std::optional<QByteArray>(old) : std::nullopt);
        QCOMPARE(m_secrets->entry(kLegacyStorageKey), ours ? std::nullopt : std::optional<QByteArray>(old));

        // The next start finds the session under the new name alone.
        store.reset();
        // The first store is destroyed before this one is built, so the two do not work on the
        // same secrets at once. For a moved session, makeStore now waits for the user, as the
        // entry is under kStorageKey.
        store = makeStore();
        QCOMPARE(store->user().has_value(), ours);
        QCOMPARE(m_secrets->entry(kLegacyStorageKey), ours ? std::nullopt : std::optional<QByteArray>(old));
    }

    // Signing out while the stored session is still being read keeps the user
    // signed out, here and at the next start.
    void signOutWhileRestoring()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        auto gated = std::make_shared<GatedSecretStore>(m_secrets);
        UserStore store(AuthService::Config{m_server->url(), kAnonKey, std::nullopt}, gated);
        QVERIFY(gated->readWaiting.tryAcquire(1, 10000));
        // Called while the read is held, so the sign-out comes before the session is known. It is
        // awaited after the gate opens, so the test does not require it to finish while the read
        // still blocks.
        QFuture<void> signedOut = store.signOut();
        gated->open.release();
        await(signedOut);
        QTRY_VERIFY(!store.auth().client()->isRestoring());
        // Gives a late event carrying the restored session time to arrive; without the wait the
        // next check could pass too early.
        QTest::qWait(30);
        QVERIFY(!store.user());
        QTRY_VERIFY(!m_secrets->entry(kStorageKey));
    }

    void signInSuccess()
    {
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1"));
        auto store = makeStore();
        QSignalSpy busy(store.get(), &UserStore::isBusyChanged);
        QFuture<void> done = store->signIn("ann@example.com", "pw");
        // The flag is up as soon as signIn returns, before the event loop has run, so a view can
        // disable its button at once.
        QVERIFY(store->isBusy());
        await(done);
        QVERIFY(!store->isBusy());
        // One change to true and one to false; a third would mean the flag flickered during the
        // action.
        QCOMPARE(busy.count(), 2);
        QCOMPARE(store->user()->email, QString("ann@example.com"));
        QCOMPARE(store->jwt(), std::optional<QString>("access-1"));
        QVERIFY(!store->lastError());
        checkInvariant(*store);
    }

    void wrongPassword()
    {
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 400,
                              {{"code", 400}, {"error_code", "invalid_credentials"}, {"msg", "Invalid login credentials"}});
        auto store = makeStore();
        await(store->signIn("ann@example.com", "wrong"));
        QVERIFY(!store->user());
        QVERIFY(!store->jwt());
        // The text shown is the reply's msg field, unchanged, not its error_code.
        QCOMPARE(store->lastError(), std::optional<QString>("Invalid login credentials"));
        QVERIFY(!store->isBusy());
    }

    void failureThenSuccessClearsError()
    {
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 400, {{"msg", "Invalid login credentials"}});
        auto store = makeStore();
        await(store->signIn("ann@example.com", "wrong"));
        QVERIFY(store->lastError());
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-1", "refresh-1"));
        // Made after the failed attempt, so it counts the clearing alone. Exactly 1 means the
        // error is not cleared or announced a second time when the sign-in succeeds.
        QSignalSpy errorChanged(store.get(), &UserStore::lastErrorChanged);
        await(store->signIn("ann@example.com", "right"));
        QVERIFY(!store->lastError());
        QCOMPARE(errorChanged.count(), 1);
        QVERIFY(store->user());
    }

    void signUpNeedsConfirmation()
    {
        // The reply is a bare user without tokens, which is how the server says that the address
        // must be confirmed first. The store then stays signed out and puts the notice into
        // lastError.
        m_server->setResponse("POST /auth/v1/signup", 200, userJson(QString("new@example.com")));
        auto store = makeStore();
        await(store->signUp("new@example.com", "pw", std::nullopt));
        QVERIFY(!store->user());
        QCOMPARE(store->lastError(),
                 std::optional<QString>("Email confirmation required for new@example.com. Please check your inbox."));
        QVERIFY(!store->isBusy());
    }

    void signUpSignsIn()
    {
        m_server->setResponse("POST /auth/v1/signup", 200,
                              sessionJson("access-1", "refresh-1", 3600, userJson(QString("new@example.com"), {{"display_name", "  "}})));
        auto store = makeStore();
        await(store->signUp("new@example.com", "pw", QString("  ")));
        // A display name of two spaces is sent as it is and published as it is: blanks are neither
        // trimmed nor turned into no name.
        QCOMPARE(m_server->requests().first().json()["data"]["display_name"], Json::Value("  "));
        QCOMPARE(store->user()->displayName, std::optional<QString>("  "));
        QCOMPARE(store->jwt(), std::optional<QString>("access-1"));
    }

    void resetPassword_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("success, signed out") << 200 << false;
        QTest::newRow("success, signed in") << 200 << true;
        QTest::newRow("failure, signed in") << 500 << true;
    }
    void resetPassword()
    {
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        if (signedIn)
            storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/recover", status,
                              status == 200 ? Json::Value::object() : Json::Value{{"msg", "Error sending recovery email"}});
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 400, {{"msg", "Invalid login credentials"}});
        auto store = makeStore();
        // With an error already present, success has to clear it and failure has to replace it
        // with its own text. In the signed-in rows this also shows that a failed sign-in leaves
        // the current user in place.
        await(store->signIn("x@example.com", "wrong")); // leaves an error behind
        QVERIFY(store->lastError());
        await(store->resetPassword("ann@example.com"));
        if (status == 200)
            QVERIFY(!store->lastError());
        else
            QCOMPARE(store->lastError(), std::optional<QString>("Error sending recovery email"));
        QCOMPARE(store->user().has_value(), signedIn);
        QVERIFY(!store->isBusy());
    }

    void signOutWithoutNetwork()
    {
        // Port 0 lets the system pick a free port. Closing the listener leaves an address on which
        // nothing answers, so requests fail without leaving the machine.
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const QString deadUrl = QStringLiteral("http://127.0.0.1:%1").arg(probe.serverPort());
        probe.close();
        storeSession(sessionJson("access-1", "refresh-1"), deadUrl);
        auto store = makeStore(deadUrl);
        await(store->signIn("ann@example.com", "pw")); // fails: leaves an error
        QVERIFY(store->user());
        QVERIFY(store->lastError());

        // Signing out succeeds locally even though the server cannot be told: the user, the token
        // and the earlier error all go.
        await(store->signOut());
        QVERIFY(!store->user());
        QVERIFY(!store->jwt());
        QVERIFY(!store->lastError());
        QVERIFY(!store->isBusy());
        QTest::qWait(20);
        QVERIFY(!m_secrets->entry(kStorageKey));
    }

    // Overlapping actions each lower the flag at their end: it is false once the
    // first of them has finished.
    void twoActionsTogether()
    {
        m_server->setResponse("POST /auth/v1/token?grant_type=password", 400, {{"msg", "Invalid login credentials"}});
        m_server->setResponse("POST /auth/v1/recover", 200, Json::Value::object());
        auto store = makeStore();
        // Holding starts before the actions, so neither reply can slip through before both
        // requests are in flight.
        m_server->setHolding(true);
        QFuture<void> first = store->signIn("ann@example.com", "pw");
        QFuture<void> second = store->resetPassword("ann@example.com");
        QTRY_COMPARE(m_server->heldCount(), 2);
        QVERIFY(store->isBusy());
        m_server->releaseOne();
        // Either action may be the one released, as the two requests can arrive in either order.
        QTRY_VERIFY(first.isFinished() || second.isFinished());
        QVERIFY(!store->isBusy());
        m_server->releaseAll();
        await(first);
        await(second);
        QVERIFY(!store->isBusy());
        QVERIFY(!(first.isCanceled() || second.isCanceled()));
    }

    // Events from the client reach the published state without any action.
    void eventsArePublished()
    {
        storeSession(sessionJson("access-1", "refresh-1"));
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 200, sessionJson("access-2", "refresh-2"));
        auto store = makeStore();
        // Lets the initial event pass before the spy is attached, so the spy counts the refresh
        // alone.
        QTest::qWait(20);
        QSignalSpy jwtChanged(store.get(), &UserStore::jwtChanged);
        // Goes to the client directly, past the store's own actions, which is why the busy flag
        // stays down. The event may arrive after the future has finished, hence the retried
        // comparison.
        await(store->auth().client()->refreshSession());
        QTRY_COMPARE(store->jwt(), std::optional<QString>("access-2"));
        QCOMPARE(jwtChanged.count(), 1);
        QVERIFY(!store->isBusy());

        // A revoked session signs the user out.
        m_server->setResponse("POST /auth/v1/token?grant_type=refresh_token", 400, {{"msg", "Invalid Refresh Token"}});
        await(store->auth().client()->refreshSession());
        QTRY_VERIFY(!store->user());
        QVERIFY(!store->jwt());
        QVERIFY(!store->lastError()); // events leave the error alone
    }

    // A build without a backend: every action fails with a clear text.
    void notConfigured()
    {
        auto store = std::make_unique<UserStore>(AuthService::Config{QString(), QString(), std::nullopt}, m_secrets);
        await(store->signIn("ann@example.com", "pw"));
        QVERIFY(store->lastError());
        QVERIFY(store->lastError()->startsWith("The account service is not configured"));
        await(store->signUp("ann@example.com", "pw", std::nullopt));
        QVERIFY(store->lastError()->startsWith("The account service is not configured"));
        // Signing out works even without a backend and clears the error left by the failed
        // actions.
        await(store->signOut());
        QVERIFY(!store->lastError());
        QVERIFY(!store->isBusy());
    }

    // The settings hold the backend; missing keys fall back to the build's values.
    void configurationFromSettings()
    {
        QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
        // Values left from an earlier run would hide the fallback, so both keys are removed before
        // the first load.
        settings.remove(QLatin1String(AccountSettings::kSupabaseURLKey));
        settings.remove(QLatin1String(AccountSettings::kSupabaseAnonKeyKey));
        AuthService::Config config = AccountSettings::load();
        QCOMPARE(config.supabaseURL, AccountSettings::buildSupabaseURL());
        QCOMPARE(config.supabaseAnonKey, AccountSettings::buildSupabaseAnonKey());

        settings.setValue(QLatin1String(AccountSettings::kSupabaseURLKey), m_server->url());
        settings.setValue(QLatin1String(AccountSettings::kSupabaseAnonKeyKey), kAnonKey);
        // Writes the pending values out before load() reads them.
        settings.sync();
        config = AccountSettings::load();
        QCOMPARE(config.supabaseURL, m_server->url());
        QCOMPARE(config.supabaseAnonKey, kAnonKey);
        settings.clear();
    }
};

// Supplies a QCoreApplication, whose event loop the futures, retried checks and network replies
// depend on, without needing a display.
QTEST_GUILESS_MAIN(TestUserStore)
#include "test_user_store.moc"
