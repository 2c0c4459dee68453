/*
 * Tests the update check, version ordering, site links, the version store and the analytics client
 * against small HTTP servers on this machine. A feed test gives a server its answer, points a
 * checker at the server's address, and mostly lets runCheck turn the asynchronous signal into a
 * plain result. The store tests sit one layer higher: the store starts its own check from the
 * event loop, and the test polls its status until it leaves "checking". Where a live server is
 * needed it is declared before its client, so it outlives it. The recorded requests are counted to
 * show that something was sent, sent once, or not sent at all.
 */
#include "LoopbackHttpServer.h"
#include "support/HostileHttpServer.h"

#include "app/AnalyticsClient.h"
#include "app/UpdateChecker.h"
#include "app/VersionComparator.h"
#include "app/VersionStore.h"
#include "app/WebLinks.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

// Lets a Status be a test data column: addColumn and QFETCH handle column types through the
// meta-type system. The macro has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(quorvel::VersionStore::Status)

using namespace quorvel;
using Outcome = UpdateCheckResult::Outcome;

namespace {

// Gives every request the same status and body, whatever its method or target. A wrong path would
// still be answered, so a test that cares about the path has to look at the server's recorded
// requests.
LoopbackHttpServer::Handler answer(int status, QByteArray body)
{
    // Captured by value, because the handler is called long after this function has returned and
    // its parameters are gone.
    return [status, body](const LoopbackHttpServer::Request &) { return LoopbackHttpServer::Response{status, body}; };
}

// Runs one check and returns its result.
UpdateCheckResult runCheck(UpdateChecker &checker)
{
    // Connected before the check starts, so that a result cannot be missed however early it is
    // emitted.
    QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
    checker.checkForUpdatesInBackground();
    // wait() reports only a signal that arrives while it runs. Had the result been emitted during
    // the call above, it would time out with the spy already filled, so the list is looked at as
    // well. A check that never ends becomes a failed result with its own text, since QVERIFY
    // cannot be used in a function that returns a value.
    if (!finished.wait(10000) && finished.isEmpty())
        return UpdateCheckResult{Outcome::failed, {}, {}, QStringLiteral("test: no result"), false};
    // The first first() takes the earliest emission, the next one its first argument, which the
    // spy keeps as a QVariant.
    return finished.first().first().value<UpdateCheckResult>();
}

} // namespace

// There are no fields: servers and clients are locals of the test that uses them, so no object is
// shared between tests. A slot ending in _data fills the table for the slot named before the
// suffix, which then runs once for each row.
class TestUpdateChecker : public QObject {
    Q_OBJECT

private slots:
    // The last column is matched in two ways by feedOutcomes: a version must be equal to it, while
    // an error only has to contain it.
    void feedOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("expected"); // version offered, or a part of the error

        // The outcomes are stored as int, so the column needs no meta-type of its own; the test
        // casts the result the same way before comparing.
        const auto found = int(Outcome::updateFound);
        const auto none = int(Outcome::noUpdate);
        const auto failed = int(Outcome::failed);
        QTest::newRow("newer") << 200 << QByteArray("{\"version\": \"1.3.0\", \"url\": \"https://quorvel.example/dl\"}")
                               << "1.2.0" << found << "1.3.0";
        // As text "1.10" sorts before "1.9.5", but as numbers the second part decides: 10 against
        // 9. The feed gives no address here, so an update can be offered without one.
        QTest::newRow("newer, numeric not text order") << 200 << QByteArray("{\"version\": \"1.10\"}") << "1.9.5"
                                                       << found << "1.10";
        QTest::newRow("same") << 200 << QByteArray("{\"version\": \"1.2.0\"}") << "1.2.0" << none << "1.2.0";
        // The missing third part counts as 0, which makes 1.2 equal to 1.2.0. The result still
        // carries the version as the feed wrote it.
        QTest::newRow("same, shorter") << 200 << QByteArray("{\"version\": \"1.2\"}") << "1.2.0" << none << "1.2";
        // An older version is no update, yet the result names the feed's 1.1.9 and not the
        // installed 1.2.0.
        QTest::newRow("older") << 200 << QByteArray("{\"version\": \"1.1.9\", \"url\": \"https://quorvel.example/dl\"}")
                               << "1.2.0" << none << "1.1.9";
        QTest::newRow("server error") << 500 << QByteArray("{}") << "1.2.0" << failed << "HTTP status 500";
        // The body by itself would be an offer of 9.0, so this row shows that the status outweighs
        // the body.
        QTest::newRow("not found") << 404 << QByteArray("{\"version\": \"9.0\"}") << "1.2.0" << failed
                                   << "HTTP status 404";
        QTest::newRow("not JSON") << 200 << QByteArray("<html>maintenance</html>") << "1.2.0" << failed
                                  << "malformed";
        // This is valid JSON, but its top level is an array, which counts as malformed just like
        // text that does not parse.
        QTest::newRow("not an object") << 200 << QByteArray("[\"1.3.0\"]") << "1.2.0" << failed << "malformed";
        QTest::newRow("no version") << 200 << QByteArray("{\"url\": \"https://quorvel.example/dl\"}") << "1.2.0"
                                    << failed << "version";
        QTest::newRow("version is a number") << 200 << QByteArray("{\"version\": 2}") << "1.2.0" << failed
                                             << "version";
        QTest::newRow("version is not a version") << 200 << QByteArray("{\"version\": \"latest\"}") << "1.2.0"
                                                  << failed << "not a version";
        // The version alone would be an offer. A bad address fails the whole check instead of
        // being dropped from an otherwise good result.
        QTest::newRow("unsafe download address")
            << 200 << QByteArray("{\"version\": \"9.0\", \"url\": \"javascript:alert(1)\"}") << "1.2.0" << failed
            << "download address";
        // Status 200 with nothing in it must count as a failure; "no update" would tell the user
        // something the feed never said.
        QTest::newRow("empty body") << 200 << QByteArray() << "1.2.0" << failed << "malformed";
        // The doubled escapes leave escaped quotes in the JSON, so the body parses and it is the
        // rule for versions, not the JSON parser, that refuses it.
        QTest::newRow("version is markup")
            << 200 << QByteArray("{\"version\": \"<a href=\\\"file:///etc/passwd\\\">9.0</a>\"}") << "1.2.0" << failed
            << "not a version";
        // The server's text is not repeated: it would stretch the window.
        QByteArray parts = "1";
        // One digit and 20,000 times ".1" make 20,001 parts in 40,001 characters. Each part is a
        // valid number, so only the length can be the reason for refusing it.
        for (int i = 0; i < 20000; ++i)
            parts += ".1";
        QTest::newRow("version of 20,001 parts") << 200 << QByteArray("{\"version\": \"" + parts + "\"}") << "1.2.0"
                                                 << failed << "its version is longer than 64 characters.";
    }

    void feedOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, current);
        QFETCH(int, outcome);
        QFETCH(QString, expected);
        LoopbackHttpServer server(answer(status, body));
        // Without this, a server that could not open its port would show up as a failed check,
        // which some rows expect.
        QVERIFY(server.isListening());
        UpdateChecker checker(server.url(QStringLiteral("/feed.json")), current);
        const UpdateCheckResult result = runCheck(checker);
        QCOMPARE(int(result.outcome), outcome);
        if (result.outcome == Outcome::failed) {
            QVERIFY2(result.error.contains(expected), qPrintable(result.error.left(300)));
            // Catches an error that quotes the feed: the row with 20,001 parts would go far beyond
            // 500 characters. The messages are cut for the same reason.
            QVERIFY2(result.error.size() < 500, qPrintable(result.error.left(600)));
        } else {
            QCOMPARE(result.version, expected);
            QVERIFY(result.error.isEmpty());
        }
        // One request for each check also means that failures are not retried: the rows with
        // status 500 and 404 stop at one as well.
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().method, QByteArray("GET"));
        QCOMPARE(server.requests().first().target, QByteArray("/feed.json"));
        // A failed check has to release the checker just as a successful one does, or no further
        // check could be started.
        QVERIFY(checker.canCheckForUpdates());
    }

    void downloadPageComesFromTheFeed()
    {
        LoopbackHttpServer server(answer(200, "{\"version\": \"2.0\", \"url\": \"https://quorvel.example/get?os=linux\"}"));
        UpdateChecker checker(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.0"));
        const UpdateCheckResult result = runCheck(checker);
        QCOMPARE(result.outcome, Outcome::updateFound);
        // The whole address is compared, so the query after the question mark has to come through
        // unchanged.
        QCOMPARE(result.downloadURL, QUrl(QStringLiteral("https://quorvel.example/get?os=linux")));
    }

    void checksThatNeverReachAFeed_data()
    {
        QTest::addColumn<QUrl>("feed");
        QTest::addColumn<QString>("error");
        QTest::newRow("no feed configured") << QUrl() << "No update feed is configured.";
        // Feeds on the loopback servers are let through in the other tests, so the rule makes an
        // exception for this machine.
        QTest::newRow("plain http to another machine") << QUrl(QStringLiteral("http://quorvel.example/feed.json"))
                                                       << "not an https address";
        QTest::newRow("file address") << QUrl(QStringLiteral("file:///etc/passwd")) << "not an https address";
    }

    // A refused feed takes the same course as a real check: busy at once, an answer later, then
    // ready again. runCheck is not used, because the state between the call and the answer is what
    // matters here.
    void checksThatNeverReachAFeed()
    {
        QFETCH(QUrl, feed);
        QFETCH(QString, error);
        UpdateChecker checker(feed, QStringLiteral("1.0"));
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        checker.checkForUpdatesInBackground();
        // The answer comes from the event loop, like a network answer would.
        QVERIFY(finished.isEmpty());
        // The checker is busy from the call itself, although the feed will be refused, so a
        // command tied to this flag sees the same sequence as with a network check.
        QVERIFY(!checker.canCheckForUpdates());
        QVERIFY(finished.wait(5000));
        const auto result = finished.first().first().value<UpdateCheckResult>();
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.error.contains(error), qPrintable(result.error));
        QVERIFY(checker.canCheckForUpdates());
    }

    void unreachableAndHostileFeedsFail()
    {
        QUrl closedPort;
        {
            // The server lives just long enough to be given a port. Leaving the block frees that
            // port, so the address kept in closedPort leads to nothing that listens.
            LoopbackHttpServer gone;
            closedPort = gone.url(QStringLiteral("/feed.json"));
        }
        UpdateChecker unreachable(closedPort, QStringLiteral("1.0"));
        UpdateCheckResult result = runCheck(unreachable);
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.error.startsWith(QStringLiteral("Could not read the update feed")), qPrintable(result.error));

        // The padding is 200 * 1024 = 204,800 bytes inside valid JSON that offers 9.0, so only the
        // size can make this check fail.
        LoopbackHttpServer huge(answer(200, QByteArray("{\"version\": \"9.0\", \"pad\": \"") +
                                                QByteArray(200 * 1024, 'x') + QByteArray("\"}")));
        UpdateChecker oversized(huge.url(QStringLiteral("/feed.json")), QStringLiteral("1.0"));
        result = runCheck(oversized);
        QCOMPARE(result.outcome, Outcome::failed);
        QVERIFY2(result.error.contains(QStringLiteral("larger than")), qPrintable(result.error));

        // A redirect may not leave https (or this machine).
        LoopbackHttpServer redirecting([](const LoopbackHttpServer::Request &) {
            LoopbackHttpServer::Response response{302, {}};
            // The same address is refused by checksThatNeverReachAFeed when it is configured
            // directly; here it is reached by way of a feed that is itself allowed.
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("http://quorvel.example/feed.json")));
            return response;
        });
        UpdateChecker redirected(redirecting.url(QStringLiteral("/feed.json")), QStringLiteral("1.0"));
        result = runCheck(redirected);
        QCOMPARE(result.outcome, Outcome::failed);
    }

    // A feed that drips its answer ends the check at its deadline, and the
    // command can be used again.
    void drippingFeedEndsAtTheDeadline()
    {
        // Bytes keep arriving, so a timeout that starts afresh with each of them would not end
        // this check. It takes a limit on the request as a whole.
        HostileHttpServer server(HostileHttpServer::Answer::dripping());
        UpdateChecker checker(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.0"));
        // One second keeps the test short and well inside the 10 seconds that runCheck waits. The
        // error below repeats this value as "1 s".
        checker.setRequestDeadline(std::chrono::seconds(1));
        const UpdateCheckResult result = runCheck(checker);
        QCOMPARE(result.outcome, Outcome::failed);
        QCOMPARE(result.error, QStringLiteral("The update feed did not answer within 1 s."));
        QVERIFY(checker.canCheckForUpdates());
        QVERIFY(server.bodyBytesSent > 0); // it was dripping, not silent
    }

    void overlappingRequestsShareOneCheck()
    {
        LoopbackHttpServer server(answer(200, "{\"version\": \"1.0\"}"));
        UpdateChecker checker(server.url(QStringLiteral("/feed.json")), QStringLiteral("1.0"));
        QSignalSpy canCheck(&checker, &UpdateChecker::canCheckForUpdatesChanged);
        QSignalSpy finished(&checker, &UpdateChecker::checkFinished);
        QVERIFY(checker.canCheckForUpdates());
        checker.checkForUpdatesInBackground();
        QVERIFY(!checker.canCheckForUpdates());
        checker.checkForUpdates(); // the user asks while the background check runs
        QVERIFY(finished.wait(10000));
        // Gives a second result or request time to turn up before the counts are taken; without
        // the pause they could pass too early.
        QTest::qWait(50);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(server.requests().size(), 1);
        // The user's request is answered by the running check.
        QVERIFY(finished.first().first().value<UpdateCheckResult>().interactive);
        // Two calls give a single pair of signals: false when the first call starts the check,
        // true when the check ends. The second call changes nothing about readiness and emits
        // nothing.
        QCOMPARE(canCheck.size(), 2);
        QCOMPARE(canCheck.at(0).first().toBool(), false);
        QCOMPARE(canCheck.at(1).first().toBool(), true);
    }

    void versionOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order"); // -1 a older, 0 same, 1 a newer
        QTest::newRow("patch") << "1.2.1" << "1.2.0" << 1;
        QTest::newRow("numeric components") << "1.10" << "1.9" << 1;
        QTest::newRow("missing is zero") << "1.2" << "1.2.0" << 0;
        QTest::newRow("more components") << "1.2.0.1" << "1.2" << 1;
        QTest::newRow("pre-release before release") << "2.0-beta" << "2.0" << -1;
        // The numbers are equal, so the suffixes are compared as text, and "beta" sorts after
        // "alpha".
        QTest::newRow("pre-releases by text") << "2.0-beta" << "2.0-alpha" << 1;
        QTest::newRow("major wins") << "10.0" << "9.99.99" << 1;
        // The dash is what VersionStore reports when the installed version is not known, as
        // unknownInstalledVersion shows. A release from the feed has to rank above it.
        QTest::newRow("unknown installed version") << "1.0" << "—" << 1;
        // The first number has more digits than a 64-bit integer can hold. It has to stop at a
        // maximum; if it wrapped round or counted as 0, it could rank below 1.
        QTest::newRow("huge component saturates") << "99999999999999999999999" << "1" << 1;
    }

    void versionOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const auto forward = VersionComparator::compare(a, b);
        const auto backward = VersionComparator::compare(b, a);
        // Only the sign of the comparison counts, so it is folded to -1, 0 or 1 to match the
        // table.
        QCOMPARE(forward < 0 ? -1 : forward > 0 ? 1 : 0, order);
        // Swapping the arguments must flip the sign, and equal versions must be equal both ways
        // round. An ordering that treats its two sides differently fails here.
        QCOMPARE(backward < 0 ? -1 : backward > 0 ? 1 : 0, -order);
    }

    void siteLinks_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("terms"); // empty: links disabled
        QTest::newRow("plain") << "https://quorvel.example" << "https://quorvel.example/terms-and-conditions";
        // The base may end in a slash or not; either way exactly one slash stands before the page
        // name.
        QTest::newRow("trailing slash") << "https://quorvel.example/" << "https://quorvel.example/terms-and-conditions";
        QTest::newRow("with a path") << "https://quorvel.example/site/" << "https://quorvel.example/site/terms-and-conditions";
        QTest::newRow("not configured") << "" << "";
        QTest::newRow("not a web address") << "javascript:alert(1)" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("ftp") << "ftp://quorvel.example" << "";
    }

    void siteLinks()
    {
        QFETCH(QString, base);
        QFETCH(QString, terms);
        const WebLinks::SiteLinks links = WebLinks::siteLinks(base);
        // With links disabled the addresses need not be empty: what counts is that isBrowsable
        // refuses them.
        if (terms.isEmpty()) {
            QVERIFY(!WebLinks::isBrowsable(links.termsURL));
            QVERIFY(!WebLinks::isBrowsable(links.downloadURL));
            return;
        }
        QCOMPARE(links.termsURL.toString(), terms);
        // Cutting the page name off the expected terms address leaves the root for the other
        // pages. In the row with a path that root still ends in "/site", so the path must be kept
        // for them too.
        const QString root = terms.chopped(QStringLiteral("/terms-and-conditions").size());
        QCOMPARE(links.privacyURL.toString(), root + QStringLiteral("/privacy"));
        QCOMPARE(links.faqURL.toString(), root + QStringLiteral("/faq"));
        QCOMPARE(links.downloadURL.toString(), root + QStringLiteral("/en/download"));
    }

    // ---- the version store over the checker ----

    void startupCheckSetsTheStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<VersionStore::Status>("expected");
        QTest::addColumn<QString>("latest"); // empty: none
        QTest::newRow("newer") << 200 << QByteArray("{\"version\": \"1.3.0\"}")
                               << VersionStore::Status::updateAvailable(QStringLiteral("1.3.0")) << "1.3.0";
        QTest::newRow("same") << 200 << QByteArray("{\"version\": \"1.2.0\"}") << VersionStore::Status::upToDate()
                              << "1.2.0";
        // For an older feed the store gives the installed 1.2.0 as the latest version, where the
        // checker's own result would carry the feed's 1.0.0.
        QTest::newRow("older") << 200 << QByteArray("{\"version\": \"1.0.0\"}") << VersionStore::Status::upToDate()
                               << "1.2.0";
        // A failed check is not "Up to date": it keeps its reason.
        QTest::newRow("failed") << 503 << QByteArray()
                                << VersionStore::Status::checkFailed(
                                       QStringLiteral("The update feed answered with HTTP status 503."))
                                << "";
        QTest::newRow("malformed") << 200 << QByteArray("{\"version\": true}")
                                   << VersionStore::Status::checkFailed(
                                          QStringLiteral("The update feed is malformed: version: expected a string, found a boolean"))
                                   << "";
    }

    void startupCheckSetsTheStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(VersionStore::Status, expected);
        QFETCH(QString, latest);
        LoopbackHttpServer server(answer(status, body));
        VersionStore store(QStringLiteral("1.2.0"), server.url(QStringLiteral("/feed.json")));
        // The check starts from the event loop, which has not run yet, so the opening state can be
        // read here without a race.
        QCOMPARE(store.status(), VersionStore::Status::checking());
        QVERIFY(!store.latestVersion());
        QTRY_VERIFY_WITH_TIMEOUT(store.status() != VersionStore::Status::checking(), 10000);
        if (expected.kind == VersionStore::Status::Kind::checkFailed) {
            QCOMPARE(store.status().kind, expected.kind);
            // Only the text before the first colon is compared. For the malformed row that is "The
            // update feed is malformed", which leaves the detail after it free to change; the 503
            // message has no colon and is compared whole.
            QVERIFY2(store.status().error.startsWith(expected.error.section(QLatin1Char(':'), 0, 0)),
                     qPrintable(store.status().error));
        } else {
            QCOMPARE(store.status(), expected);
        }
        QCOMPARE(store.latestVersion().value_or(QString()), latest);
        QCOMPARE(server.requests().size(), 1);
    }

    void storeGoneBeforeTheStartupCheckRequestsNothing()
    {
        LoopbackHttpServer server(answer(200, "{\"version\": \"1.3.0\"}"));
        {
            // The store dies before control returns to the event loop, so its start-up check is
            // still waiting to run at that point and has to be dropped with it.
            VersionStore store(QStringLiteral("1.2.0"), server.url(QStringLiteral("/feed.json")));
        }
        // Runs the event loop, so a check that had outlived its store would get the time to send
        // its request.
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
    }

    void recheckAndAppearance()
    {
        LoopbackHttpServer server(answer(200, "{\"version\": \"1.2.0\"}"));
        VersionStore store(QStringLiteral("1.2.0"), server.url(QStringLiteral("/feed.json")));
        QSignalSpy changed(&store, &VersionStore::changed);

        // The menu appears while the start-up check is still out: it publishes
        // "checking" again, and the running check answers both.
        QTRY_COMPARE(store.updaterController()->canCheckForUpdates(), false);
        // Counted only once the start-up check is under way, so that its earlier signals stay out
        // of the sum. checkOnAppear then has to add exactly one, before it returns.
        const int before = changed.size();
        store.checkOnAppear();
        QCOMPARE(changed.size(), before + 1);
        QCOMPARE(store.status(), VersionStore::Status::checking());
        QTRY_COMPARE_WITH_TIMEOUT(store.status(), VersionStore::Status::upToDate(), 10000);
        QCOMPARE(server.requests().size(), 1);

        // Once a check has ended, appearing asks for nothing.
        const int settled = changed.size();
        store.checkOnAppear();
        QCOMPARE(changed.size(), settled);

        // The re-check control goes back to "checking" until the new answer.
        server.setHandler(answer(200, "{\"version\": \"1.4.0\"}"));
        // Unlike appearing, this starts a new check even after one that succeeded. The status
        // changes within the call, so it is read without waiting.
        store.refreshUpdates();
        QCOMPARE(store.status(), VersionStore::Status::checking());
        QTRY_COMPARE_WITH_TIMEOUT(store.status(), VersionStore::Status::updateAvailable(QStringLiteral("1.4.0")), 10000);
        // The start-up check and the re-check make two, so the appearance in between sent nothing.
        QCOMPARE(server.requests().size(), 2);
    }

    void unknownInstalledVersion()
    {
        // The braces matter: with round brackets this line would declare a function instead of a
        // store.
        VersionStore store{QString(), QUrl()};
        QCOMPARE(store.currentVersion(), QStringLiteral("—"));
        QTRY_COMPARE(store.status().kind, VersionStore::Status::Kind::checkFailed);
        QCOMPARE(store.status().error, QStringLiteral("No update feed is configured."));
    }

    // ---- analytics ----

    void analyticsStaysOffWithoutAKey()
    {
        LoopbackHttpServer server(answer(200, "{}"));
        AnalyticsClient client;
        AnalyticsConfiguration configuration = AnalyticsConfiguration::fromBuildSettings();
        // Overrides whatever key the build settings hold, so the result does not depend on how the
        // test was built. The host is a listening server, which leaves the missing key as the only
        // reason to stay quiet.
        configuration.apiKey = QString();
        configuration.host = server.url(QString()).toString();
        // Being set up and being enabled are separate states: without a key setup still succeeds,
        // and capture then sends nothing.
        QVERIFY(client.setup(configuration));
        QVERIFY(client.isSetUp());
        QVERIFY(!client.isEnabled());
        client.capture(QStringLiteral("Something"));
        QTest::qWait(200);
        QVERIFY(server.requests().isEmpty());
    }

    void analyticsIsSetUpOnce()
    {
        LoopbackHttpServer server(answer(200, "{}"));
        AnalyticsClient client;
        AnalyticsConfiguration configuration = AnalyticsConfiguration::fromBuildSettings();
        // This default is what makes the client send "Application Opened" below, although the test
        // never calls capture.
        QVERIFY(configuration.captureApplicationLifecycleEvents);
        QVERIFY(!configuration.captureScreenViews);
        QCOMPARE(configuration.personProfiles, AnalyticsConfiguration::PersonProfiles::identifiedOnly);
        configuration.apiKey = QStringLiteral("qvk_0123456789abcdefghijklmnopqrstuvwxyzABCDEFG");
        configuration.host = server.url(QStringLiteral("/ingest/")).toString();
        QVERIFY(client.setup(configuration));
        QVERIFY(client.isEnabled());
        AnalyticsConfiguration other = configuration;
        other.apiKey = QStringLiteral("another");
        // The first setup wins: a later one returns false and leaves the earlier configuration in
        // place.
        QVERIFY(!client.setup(other));
        QCOMPARE(client.configuration().apiKey, configuration.apiKey);

        QTRY_COMPARE(server.requests().size(), 1);
        const auto &request = server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        // The host already ends in a slash, and joining it with the capture path must not double
        // it.
        QCOMPARE(request.target, QByteArray("/ingest/capture/"));
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body.value(QStringLiteral("api_key")).toString(), configuration.apiKey);
        QCOMPARE(body.value(QStringLiteral("event")).toString(), QStringLiteral("Application Opened"));
        QVERIFY(!body.value(QStringLiteral("distinct_id")).toString().isEmpty());
        // Nobody has been identified, so the identifiedOnly setting checked above gives false. The
        // comparison is with a QJsonValue because toBool() would turn a missing property into
        // false as well and hide its absence.
        QCOMPARE(body.value(QStringLiteral("properties")).toObject().value(QStringLiteral("process_person_profile")),
                 QJsonValue(false));
    }

    void analyticsRefusesAnInsecureHost()
    {
        AnalyticsClient client;
        AnalyticsConfiguration configuration = AnalyticsConfiguration::fromBuildSettings();
        configuration.apiKey = QStringLiteral("key");
        configuration.host = QStringLiteral("http://analytics.quorvel.example");
        // The key is present, so the host is what keeps the client off. As with a missing key,
        // setup returns true and the refusal shows only in isEnabled.
        QVERIFY(client.setup(configuration));
        QVERIFY(!client.isEnabled());
    }
};

// Runs under a QCoreApplication: the tests need an event loop for timers and sockets, but no
// display.
QTEST_GUILESS_MAIN(TestUpdateChecker)
#include "test_update_checker.moc"
