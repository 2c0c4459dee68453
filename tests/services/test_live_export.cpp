#include "services/export/LiveExportService.h"

#include "services/RecordingHttpServer.h"
#include "support/HostileHttpServer.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>
#include <limits>
#include <memory>

using namespace quorvel;
using namespace std::chrono_literals;

Q_DECLARE_METATYPE(HostileHttpServer::Answer)

namespace {

using Status = std::pair<bool, std::optional<QString>>;

// Collects what a loop reports, in order.
struct StatusLog {
    QList<Status> entries;
    LiveExportService::StatusHandler handler()
    {
        return [this](bool running, const std::optional<QString> &error) { entries.append({running, error}); };
    }
};

const Status kRunning{true, std::nullopt};
const Status kStopped{false, std::nullopt};

RecognitionResult sampleState()
{
    RecognitionResult state;
    state.message = QStringLiteral("not exported");
    state.detectedNotes = {QStringLiteral("not exported either")};
    PlayerInfo hero{QStringLiteral("Hero"), QStringLiteral("1,250"), QStringLiteral("50"),
                    {Card{QStringLiteral(" Ah ")}, Card{QStringLiteral(" BACK ")}, Card{QStringLiteral("Kd")}}};
    PlayerInfo villain{QStringLiteral("Villain"), std::nullopt, std::nullopt, {}};
    PlayerInfo third{QStringLiteral("Player"), QStringLiteral("900"), std::nullopt,
                     {Card{QString()}, Card{QStringLiteral("  ")}}};
    state.players = {hero, villain, third};
    state.table.communityCards = {Card{QStringLiteral("Ah")}, Card{QString()}, Card{QStringLiteral("Back")},
                                  Card{QStringLiteral(" ")}};
    state.table.blinds = QStringLiteral("5/10");
    return state;
}

LiveExportService::Config enabledConfig(const QString &url, double interval = 60)
{
    return LiveExportService::Config{true, url, interval};
}

Json::Value parseBody(const QByteArray &body)
{
    Expected<Json::Value> value = Json::parse(body);
    if (!value)
        qWarning("%s", qPrintable(value.error()));
    return value ? *value : Json::Value();
}

} // namespace

class TestLiveExport : public QObject {
    Q_OBJECT

private slots:
    // ---- payload ----

    void cardStatus_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("value"); // empty = absent

        QTest::newRow("empty") << "" << "hidden" << "";
        QTest::newRow("spaces and newline") << "  \n" << "hidden" << "";
        QTest::newRow("back") << "back" << "back" << "";
        QTest::newRow("BACK with spaces") << " BACK " << "back" << "";
        QTest::newRow("label trimmed, case kept") << " aH\n" << "value" << "aH";
        QTest::newRow("not a card label still exported") << "10h" << "value" << "10h";
        QTest::newRow("backs is a value") << "backs" << "value" << "backs";
    }

    void cardStatus()
    {
        QFETCH(QString, raw);
        QFETCH(QString, status);
        QFETCH(QString, value);
        const LiveExportPayload::CardInfo card = LiveExportPayload::CardInfo::fromRaw(raw);
        QCOMPARE(card.status, status);
        QCOMPARE(card.value.has_value(), !value.isEmpty());
        if (card.value)
            QCOMPARE(*card.value, value);
    }

    void payloadDocument()
    {
        const QDateTime now(QDate(2025, 1, 31), QTime(12, 34, 56, 789), Qt::UTC);
        const LiveExportPayload payload = LiveExportService::makePayload(sampleState(), now);
        Expected<QByteArray> bytes = payload.encode();
        QVERIFY(bytes);
        const Json::Value doc = parseBody(*bytes);

        QCOMPARE(doc.size(), std::size_t(3));
        QCOMPARE(doc["timestamp"], Json::Value("2025-01-31T12:34:56Z"));

        const Json::Value &players = doc["players"];
        QCOMPARE(players.size(), std::size_t(3));
        QCOMPARE(players[0]["index"], Json::Value(1));
        QCOMPARE(players[1]["index"], Json::Value(2));
        QCOMPARE(players[2]["index"], Json::Value(3));
        QVERIFY(players[0]["index"].is_number_integer());

        // Hero: three cards, only the first two go out; amounts copied as text.
        QCOMPARE(players[0]["name"], Json::Value("Hero"));
        QCOMPARE(players[0]["stack"], Json::Value("1,250"));
        QCOMPARE(players[0]["bet"], Json::Value("50"));
        QCOMPARE(players[0]["cards"], Json::Value::parse(R"([{"status":"value","value":"Ah"},{"status":"back"}])"));

        // Absent amounts are left out, never null; no cards is an empty array.
        QVERIFY(!players[1].contains("stack"));
        QVERIFY(!players[1].contains("bet"));
        QCOMPARE(players[1]["cards"], Json::Value::array());
        QCOMPARE(players[2]["cards"], Json::Value::parse(R"([{"status":"hidden"},{"status":"hidden"}])"));

        const Json::Value &table = doc["table"];
        QCOMPARE(table["rawCommunity"], Json::Value::parse(R"(["Ah", "", "Back", " "])"));
        // Board texts are not trimmed: a single space is exported as read.
        QCOMPARE(table["community"], Json::Value::parse(R"(["Ah", " "])"));
        QVERIFY(!table.contains("pot"));
        QCOMPARE(table["blinds"], Json::Value("5/10"));

        // The result's message and notes stay home.
        QVERIFY(!bytes->contains("not exported"));
        // Pretty-printed with keys sorted: re-serialising the parsed document
        // (which sorts) reproduces the bytes exactly.
        QVERIFY(bytes->contains('\n'));
        QCOMPARE(*bytes, Json::serialize(doc));
    }

    void emptyState()
    {
        const LiveExportPayload payload = LiveExportService::makePayload(RecognitionResult{});
        const Json::Value doc = parseBody(*payload.encode());
        QCOMPARE(doc["players"], Json::Value::array());
        QCOMPARE(doc["table"], Json::Value::parse(R"({"community": [], "rawCommunity": []})"));
        QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(QString::fromStdString(doc["timestamp"].get<std::string>()))
                    .hasMatch());
    }

    // ---- loop rules ----

    void pauseFor_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<qint64>("ms");
        QTest::newRow("0.5 → 1 s") << 0.5 << qint64(1000);
        QTest::newRow("1.5 kept") << 1.5 << qint64(1500);
        QTest::newRow("30 kept") << 30.0 << qint64(30000);
        QTest::newRow("120 → 60 s") << 120.0 << qint64(60000);
        QTest::newRow("negative → 1 s") << -5.0 << qint64(1000);
        QTest::newRow("NaN → 1 s") << std::numeric_limits<double>::quiet_NaN() << qint64(1000);
        QTest::newRow("infinity → 60 s") << std::numeric_limits<double>::infinity() << qint64(60000);
    }

    void pauseFor()
    {
        QFETCH(double, interval);
        QFETCH(qint64, ms);
        QCOMPARE(qint64(LiveExportService::pauseFor(interval).count()), ms);
    }

    void shouldPost_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hasState");
        QTest::addColumn<bool>("posts");
        QTest::newRow("all set") << true << "http://h/" << true << true;
        QTest::newRow("disabled") << false << "http://h/" << true << false;
        QTest::newRow("no state") << true << "http://h/" << false << false;
        QTest::newRow("blank URL") << true << " \t\n " << true << false;
        QTest::newRow("spaces around a URL") << true << "  http://h/ " << true << true;
        // Not blank, so it posts, and the post reports the bad URL.
        QTest::newRow("garbage URL") << true << "::" << true << true;
    }

    void shouldPost()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, url);
        QFETCH(bool, hasState);
        QFETCH(bool, posts);
        QCOMPARE(LiveExportService::shouldPost({enabled, url, 5}, hasState), posts);
    }

    void endpointUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty = the bad-URL error
        QTest::newRow("http") << "http://127.0.0.1:8080/hook" << "http://127.0.0.1:8080/hook";
        QTest::newRow("https, trimmed") << " \thttps://example.org/in?x=1\n" << "https://example.org/in?x=1";
        QTest::newRow("upper-case scheme") << "HTTP://example.org/" << "http://example.org/";
        QTest::newRow("file") << "file:///etc/passwd" << "";
        QTest::newRow("ftp") << "ftp://example.org/" << "";
        QTest::newRow("no host") << "http://" << "";
        QTest::newRow("no scheme") << "example.org/hook" << "";
        QTest::newRow("javascript") << "javascript:alert(1)" << "";
        QTest::newRow("space inside") << "http://exa mple.org/" << "";
        QTest::newRow("empty") << "" << "";
    }

    void endpointUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        Expected<QUrl> url = LiveExportService::endpointUrl(text);
        if (expected.isEmpty()) {
            QVERIFY(!url);
            QCOMPARE(url.error(), LiveExportService::badUrlText());
        } else {
            QVERIFY2(url, qPrintable(text));
            QCOMPARE(url->toString(), expected);
        }
    }

    void displayUrlHidesCredentials()
    {
        const QUrl url(QStringLiteral("https://user:secret@example.org:8443/path?token=abc#frag"));
        QCOMPARE(LiveExportService::displayUrl(url), QStringLiteral("https://example.org:8443/path"));
    }

    // ---- against a loopback endpoint ----

    void postsTrimmedUrlThenCancelInPause()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        const QString url = QStringLiteral("  ") + server.url(QStringLiteral("/hook?key=k1")) + QStringLiteral(" \n");
        int configCalls = 0;
        service.start([&] { ++configCalls; return enabledConfig(url); }, [] { return sampleState(); }, log.handler());
        QVERIFY(service.hasTask());
        QVERIFY(log.entries.isEmpty()); // start returns before anything runs

        QTRY_COMPARE(log.entries.size(), 2);
        QCOMPARE(log.entries, (QList<Status>{kRunning, kRunning}));
        QCOMPARE(server.requests.size(), 1);
        const RecordingHttpServer::Request &request = server.requests.first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.target, QByteArray("/hook?key=k1"));
        QCOMPARE(request.headers.value("content-type"), QByteArray("application/json"));
        QCOMPARE(request.headers.value("content-length").toLongLong(), request.body.size());
        QVERIFY(!request.headers.contains("authorization"));
        QVERIFY(!request.headers.contains("cookie"));
        const Json::Value doc = parseBody(request.body);
        QCOMPARE(doc["players"].size(), std::size_t(3));
        QCOMPARE(doc["table"]["community"], Json::Value::parse(R"(["Ah", " "])"));
        QCOMPARE(request.body, Json::serialize(doc)); // sorted keys, pretty-printed

        // Now in the 60 s pause: a cancel ends the loop at once.
        QElapsedTimer clock;
        clock.start();
        service.cancel();
        QVERIFY(!service.hasTask());
        QTRY_COMPARE_WITH_TIMEOUT(log.entries.size(), 3, 2000);
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(log.entries.last(), kStopped);
        QCOMPARE(configCalls, 1);
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(log.entries.size(), 3);
    }

    void statusCodes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("success");
        QTest::newRow("200") << 200 << true;
        QTest::newRow("204") << 204 << true;
        QTest::newRow("299") << 299 << true;
        QTest::newRow("300") << 300 << false;
        QTest::newRow("302 is not followed") << 302 << false;
        QTest::newRow("404") << 404 << false;
        QTest::newRow("500") << 500 << false;
    }

    void statusCodes()
    {
        QFETCH(int, status);
        QFETCH(bool, success);
        RecordingHttpServer server;
        server.status = status;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        // Credentials in the address must not reach a status text.
        const QString url = QStringLiteral("http://user:pw@127.0.0.1:%1/hook?token=secret").arg(server.port());
        service.start([&] { return enabledConfig(url); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(log.entries.size(), 2);
        QCOMPARE(log.entries.first(), kRunning);
        QCOMPARE(server.requests.size(), 1);
        const Status report = log.entries.last();
        QVERIFY(report.first);
        if (success) {
            QCOMPARE(report.second, std::nullopt);
        } else {
            QVERIFY(report.second);
            const QString text = *report.second;
            QCOMPARE(text, QStringLiteral("Live export to http://127.0.0.1:%1/hook failed: the server answered "
                                          "with HTTP status %2.").arg(server.port()).arg(status));
            QVERIFY(!text.contains(QLatin1String("secret")) && !text.contains(QLatin1String("pw")));
        }
        service.cancel();
        QTRY_COMPARE(log.entries.size(), 3);
        QCOMPARE(log.entries.last(), kStopped);
    }

    void badSchemeSendsNothing_data()
    {
        QTest::addColumn<QString>("urlTemplate");
        QTest::newRow("file") << "file:///tmp/quorvel-export-%1.json";
        QTest::newRow("ftp") << "ftp://127.0.0.1:%1/hook";
        QTest::newRow("no scheme") << "127.0.0.1:%1/hook";
    }

    void badSchemeSendsNothing()
    {
        QFETCH(QString, urlTemplate);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        const QString url = urlTemplate.arg(server.port());
        service.start([&] { return enabledConfig(url); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(log.entries.size(), 2);
        QCOMPARE(log.entries.last(), (Status{true, LiveExportService::badUrlText()}));
        QTest::qWait(100);
        QCOMPARE(server.connections, 0);
        service.cancel();
        QTRY_COMPARE(log.entries.size(), 3);
    }

    void silentServerTimesOut()
    {
        RecordingHttpServer server;
        server.status = 0;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        service.setRequestTimeout(300ms);
        service.start([&] { return enabledConfig(server.url()); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE_WITH_TIMEOUT(log.entries.size(), 2, 5000);
        QCOMPARE(server.requests.size(), 1);
        QCOMPARE(log.entries.last(), (Status{true, QStringLiteral("Live export to %1 failed: no answer within 0.3 s.")
                                                         .arg(server.url())}));
        // The loop goes on after a failure: it is pausing, not finished.
        QVERIFY(service.hasTask());
        service.cancel();
        QTRY_COMPARE(log.entries.size(), 3);
        QCOMPARE(log.entries.last(), kStopped);
    }

    // A server that drips its answer or floods a huge one ends the post within
    // its deadline; nothing of the answer is kept.
    void hostileAnswersEndThePost_data()
    {
        QTest::addColumn<HostileHttpServer::Answer>("answer");
        QTest::addColumn<QString>("failure");
        QTest::newRow("drip") << HostileHttpServer::Answer::dripping() << "no answer within 1 s";
        QTest::newRow("huge, announced") << HostileHttpServer::Answer::flooding(qint64(256) << 20, true)
                                         << "the server's answer is larger than 1 MiB";
        QTest::newRow("huge, not announced") << HostileHttpServer::Answer::flooding(qint64(256) << 20, false)
                                             << "the server's answer is larger than 1 MiB";
    }

    void hostileAnswersEndThePost()
    {
        QFETCH(HostileHttpServer::Answer, answer);
        QFETCH(QString, failure);
        HostileHttpServer server(answer);
        QVERIFY(server.isListening());
        StatusLog log;
        LiveExportService service;
        service.setRequestTimeout(1s);
        const QString url = server.url(QStringLiteral("/hook")).toString();
        service.start([&] { return enabledConfig(url); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE_WITH_TIMEOUT(log.entries.size(), 2, 10000);
        QCOMPARE(log.entries.last(), (Status{true, QStringLiteral("Live export to %1 failed: %2.").arg(url, failure)}));
        QVERIFY2(server.bodyBytesSent < (qint64(32) << 20), QByteArray::number(server.bodyBytesSent));
        service.cancel();
        QTRY_COMPARE(log.entries.size(), 3);
    }

    void refusedConnectionIsReported()
    {
        quint16 port = 0;
        {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            port = probe.serverPort();
        }
        StatusLog log;
        LiveExportService service;
        const QString url = QStringLiteral("http://127.0.0.1:%1/hook").arg(port);
        service.start([&] { return enabledConfig(url); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(log.entries.size(), 2);
        QCOMPARE(log.entries.last(),
                 (Status{true, QStringLiteral("Live export to %1 failed: the connection was refused.").arg(url)}));
        service.cancel();
    }

    void cancelDuringPostReportsThenStops()
    {
        RecordingHttpServer server;
        server.status = 0;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        service.start([&] { return enabledConfig(server.url()); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(server.requests.size(), 1);
        QCOMPARE(log.entries, QList<Status>{kRunning});
        service.cancel();
        QCOMPARE(log.entries.size(), 1); // nothing reports from inside cancel()
        QTRY_COMPARE(log.entries.size(), 3);
        QCOMPARE(log.entries[1],
                 (Status{true, QStringLiteral("Live export to %1 failed: the request was cancelled.").arg(server.url())}));
        QCOMPARE(log.entries[2], kStopped);
    }

    // A pass that does not post reports nothing and leaves the loop running.
    void passWithoutPost_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("hasState");
        QTest::newRow("disabled") << false << "URL" << true;
        QTest::newRow("no state") << true << "URL" << false;
        QTest::newRow("blank URL") << true << " \n\t" << true;
    }

    void passWithoutPost()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, url);
        QFETCH(bool, hasState);
        RecordingHttpServer server;
        QVERIFY(server.listen());
        if (url == QLatin1String("URL"))
            url = server.url();
        StatusLog log;
        LiveExportService service;
        int stateCalls = 0;
        service.start([&] { return LiveExportService::Config{enabled, url, 60}; },
                      [&]() -> std::optional<RecognitionResult> {
                          ++stateCalls;
                          return hasState ? std::optional(sampleState()) : std::nullopt;
                      },
                      log.handler());
        QTRY_COMPARE(stateCalls, 1);
        QTest::qWait(100);
        QCOMPARE(log.entries, QList<Status>{kRunning});
        QCOMPARE(server.connections, 0);
        service.cancel();
        QTRY_COMPARE(log.entries, (QList<Status>{kRunning, kStopped}));
    }

    void enablingTakesEffectOnNextPass()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        StatusLog log;
        LiveExportService service;
        bool enabled = false;
        int passes = 0;
        service.start([&] { ++passes; return LiveExportService::Config{enabled, server.url(), 0.2}; },
                      [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(passes, 1);
        enabled = true;
        QTest::qWait(300);
        QCOMPARE(server.requests.size(), 0); // 0.2 s is held to a 1 s pause
        QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, 3000);
        QCOMPARE(passes, 2);
        QTRY_COMPARE(log.entries, (QList<Status>{kRunning, kRunning}));
        service.cancel();
    }

    void supersededLoopGoesQuiet()
    {
        RecordingHttpServer silent;
        silent.status = 0;
        QVERIFY(silent.listen());
        RecordingHttpServer answering;
        QVERIFY(answering.listen());
        StatusLog first;
        StatusLog second;
        LiveExportService service;
        service.start([&] { return enabledConfig(silent.url()); }, [] { return sampleState(); }, first.handler());
        QTRY_COMPARE(silent.requests.size(), 1);
        QCOMPARE(first.entries, QList<Status>{kRunning});

        // The old post is aborted; neither its outcome nor its final report shows.
        service.start([&] { return enabledConfig(answering.url()); }, [] { return sampleState(); }, second.handler());
        QTRY_COMPARE(second.entries.size(), 2);
        QCOMPARE(second.entries, (QList<Status>{kRunning, kRunning}));
        QTest::qWait(100);
        QCOMPARE(first.entries, QList<Status>{kRunning});
        QCOMPARE(answering.requests.size(), 1);
        service.cancel();
        QTRY_COMPARE(second.entries.last(), kStopped);
        QCOMPARE(first.entries.size(), 1);
    }

    void restartBeforeFirstPassDropsOldLoop()
    {
        RecordingHttpServer server;
        QVERIFY(server.listen());
        StatusLog first;
        StatusLog second;
        LiveExportService service;
        service.start([&] { return enabledConfig(server.url()); }, [] { return sampleState(); }, first.handler());
        service.start([&] { return enabledConfig(server.url()); }, [] { return sampleState(); }, second.handler());
        QTRY_COMPARE(second.entries.size(), 2);
        QTest::qWait(100);
        QVERIFY(first.entries.isEmpty());
        QCOMPARE(server.requests.size(), 1);
        service.cancel();
    }

    void destroyingServiceMidPostIsQuiet()
    {
        RecordingHttpServer server;
        server.status = 0;
        QVERIFY(server.listen());
        StatusLog log;
        auto service = std::make_unique<LiveExportService>();
        service->start([&] { return enabledConfig(server.url()); }, [] { return sampleState(); }, log.handler());
        QTRY_COMPARE(server.requests.size(), 1);
        service.reset();
        QTest::qWait(100);
        QCOMPARE(log.entries, QList<Status>{kRunning});
    }
};

QTEST_GUILESS_MAIN(TestLiveExport)
#include "test_live_export.moc"
