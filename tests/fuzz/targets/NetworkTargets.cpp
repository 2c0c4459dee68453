// Answers from servers: the update feed, Supabase Auth and live-export
// endpoints.
#include "FuzzTargets.h"

#include "account/AuthSession.h"
#include "account/SupabaseAuthClient.h"
#include "account/UserProfile.h"
#include "app/UpdateChecker.h"
#include "services/export/LiveExportService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTcpSocket>

#include <array>

namespace quorvel::fuzz {

namespace {

QByteArray bytesOf(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A server on this machine that answers every request with the bytes it is
// given, once the request has fully arrived, and then hangs up.
class CannedServer : public QTcpServer {
public:
    CannedServer() { listen(QHostAddress::LocalHost, 0); }

    QByteArray answer;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        auto *request = new QByteArray;
        connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
            delete request;
            socket->deleteLater();
        });
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            const qsizetype headerEnd = request->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            qsizetype bodyLength = 0;
            const qsizetype field = request->toLower().indexOf("content-length:");
            if (field >= 0 && field < headerEnd)
                bodyLength = request->mid(field + 15, request->indexOf("\r\n", field) - field - 15).trimmed().toLongLong();
            if (request->size() < headerEnd + 4 + bodyLength)
                return;
            request->clear();
            socket->write(answer);
            socket->disconnectFromHost();
        });
    }
};

} // namespace

int updateFeed(const std::uint8_t *data, std::size_t size)
{
    // The network side stops reading past this; bigger inputs are not answers.
    if (qint64(size) > UpdateChecker::maxFeedBytes)
        return 0;
    ensureApplication();
    static UpdateChecker checker(QUrl(QStringLiteral("https://updates.invalid/feed.json")), QStringLiteral("1.4.2"));
    checker.readFeed(bytesOf(data, size));
    return 0;
}

int authAnswer(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The statuses the client tells apart, and a few it does not.
    static constexpr std::array<int, 12> statuses{200, 201, 204, 299, 300, 400, 401, 403, 422, 429, 500, 503};
    const int status = statuses[data[0] % statuses.size()];
    const QByteArray body = bytesOf(data + 1, size - 1);
    const Expected<Json::Value> answer = SupabaseAuthClient::interpretAnswer(status, body);
    if (answer) {
        // Everything the client reads from a 2xx answer: a session, a user
        // (alone or wrapped as {"user": …}).
        constexpr qint64 now = 1767225600; // 2026-01-01
        Json::attempt([&] { return AuthSession::fromJson(*answer, now).toJson(); });
        Json::attempt([&] { return AuthUser::fromJson(*answer); });
        Json::attempt([&] {
            const Json::Value *wrapped = answer->is_object() ? Json::optional(*answer, "user") : nullptr;
            return AuthUser::fromJson(wrapped ? *wrapped : *answer);
        });
    }
    // The profile kept beside the session is the same kind of text.
    UserProfile::fromJson(body);
    return 0;
}

int liveExportStatus(const std::uint8_t *data, std::size_t size)
{
    ensureApplication();
    static CannedServer *server = new CannedServer;
    static QNetworkAccessManager *client = new QNetworkAccessManager;
    server->answer = bytesOf(data, size);
    const QString url = QStringLiteral("http://127.0.0.1:%1/table").arg(server->serverPort());

    QObject context;
    bool done = false;
    static const LiveExportPayload payload = LiveExportService::makePayload(RecognitionResult{});
    LiveExportService::postPayload(*client, url, payload, &context,
                                   [&done](const Expected<void> &) { done = true; }, std::chrono::milliseconds(2000));
    QElapsedTimer clock;
    clock.start();
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // A post that never reports back is a hang, which is what fuzzing looks for.
    if (!done)
        __builtin_trap();
    return 0;
}

} // namespace quorvel::fuzz
