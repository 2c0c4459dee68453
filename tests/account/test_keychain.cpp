#include "AccountTestSupport.h"
#include "FakeAuthServer.h"

#include "account/AuthService.h"
#include "account/KeychainSecretStore.h"
#include "account/SupabaseAuthClient.h"

#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

using namespace quorvel;
using namespace AccountTest;

// Runs inside a private D-Bus session with an unlocked GNOME Keyring
// (tests/support/with-secret-service.sh): a real Secret Service.
class TestKeychain : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"),
                 "run through tests/support/with-secret-service.sh");
    }

    void storesReadsAndDeletes()
    {
        KeychainSecretStore store(QStringLiteral("quorvel-test.auth"));
        const QString key = QStringLiteral("quorvel-test.auth");
        Expected<std::optional<QByteArray>> read = store.read(key);
        QVERIFY2(read.hasValue(), why(read).constData());
        QVERIFY(!read.value());

        const QByteArray secret = R"({"session":{"access_token":"a\u00e9","refresh_token":"r"}})";
        Expected<void> written = store.write(key, secret);
        QVERIFY2(written.hasValue(), why(written).constData());
        read = store.read(key);
        QVERIFY2(read.hasValue(), why(read).constData());
        QCOMPARE(read.value(), std::optional<QByteArray>(secret));

        QVERIFY(store.write(key, "second").hasValue());
        QCOMPARE(store.read(key).value(), std::optional<QByteArray>("second"));

        QVERIFY(store.remove(key).hasValue());
        QCOMPARE(store.read(key).value(), std::optional<QByteArray>());
        // Removing what is not there is no error.
        QVERIFY(store.remove(key).hasValue());
    }

    // The client calls the store from its own worker thread; that must work as
    // well as calls from the main thread, and for a client made later.
    void sessionSurvivesARestart()
    {
        FakeAuthServer server;
        QVERIFY(server.start());
        server.setResponse("POST /auth/v1/token?grant_type=password", 200, sessionJson("access-k", "refresh-k"));
        server.setResponse("POST /auth/v1/logout", {204, QByteArray()});
        const QString service = QStringLiteral("quorvel-restart.auth");
        SupabaseAuthClient::Options options;
        options.storageKey = service;
        {
            SupabaseAuthClient client(server.url(), kAnonKey, std::make_shared<KeychainSecretStore>(service), options);
            QVERIFY(!client.currentSession());
            QVERIFY(await(client.signInWithPassword("ann@example.com", "pw")).hasValue());
        } // waits for the store write
        {
            SupabaseAuthClient client(server.url(), kAnonKey, std::make_shared<KeychainSecretStore>(service), options);
            QTRY_VERIFY(client.currentSession());
            QCOMPARE(client.currentSession()->accessToken, QString("access-k"));
            QVERIFY(await(client.signOut()).hasValue());
        }
        SupabaseAuthClient client(server.url(), kAnonKey, std::make_shared<KeychainSecretStore>(service), options);
        QTRY_VERIFY(!client.isRestoring());
        QVERIFY(!client.currentSession());
    }

    // The app keeps its session under its own name; one that an older version
    // left under the fallback name "app.auth" is moved there once.
    void sessionMovesToQuorvelsOwnName()
    {
        FakeAuthServer server;
        QVERIFY(server.start());
        KeychainSecretStore old(kLegacyStorageKey);
        KeychainSecretStore current(kStorageKey);
        QVERIFY(current.remove(kStorageKey).hasValue());
        const QByteArray session = storedSession(server.url(), sessionJson("access-old", "refresh-old"));
        QVERIFY(old.write(kLegacyStorageKey, session).hasValue());

        {
            AuthService service({server.url(), kAnonKey, std::nullopt});
            QTRY_VERIFY(service.currentSession());
            QCOMPARE(service.currentSession()->accessToken, QString("access-old"));
        } // waits for the store's work
        QCOMPARE(current.read(kStorageKey).value(), std::optional<QByteArray>(session));
        QCOMPARE(old.read(kLegacyStorageKey).value(), std::optional<QByteArray>());
        QVERIFY(current.remove(kStorageKey).hasValue());
    }

    void worksFromAnyThread()
    {
        KeychainSecretStore store(QStringLiteral("quorvel-threads.auth"));
        QFuture<bool> done = QtConcurrent::run([&store] {
            return store.write(QStringLiteral("k"), "v").hasValue()
                   && store.read(QStringLiteral("k")).value() == std::optional<QByteArray>("v")
                   && store.remove(QStringLiteral("k")).hasValue();
        });
        QVERIFY(await(done));
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
