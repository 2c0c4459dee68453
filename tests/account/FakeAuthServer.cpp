/*
 * Speaks just enough HTTP over a local TCP socket to serve canned answers. Bytes from each
 * connection gather in that socket's buffer until a whole request is present; it is then parsed,
 * matched against the response table, logged, and either answered at once or queued while holding
 * is on. Tests fill the table and call start() before using url(), since the port is unknown until
 * the server listens.
 */
#include "FakeAuthServer.h"

#include <QHostAddress>

quorvel::Json::Value FakeAuthServer::Request::json() const
{
    // With exceptions turned off, a malformed or empty body gives a discarded value instead of
    // throwing.
    return quorvel::Json::Value::parse(body.toStdString(), nullptr, false);
}

FakeAuthServer::FakeAuthServer(QObject *parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is drained.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
            connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                m_buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeAuthServer::~FakeAuthServer()
{
    // Accepted sockets are children of m_server, which is declared first and so destroyed after
    // m_buffers. Deleting them here, with their handlers cut off first, keeps a late disconnected
    // signal from reaching the buffers of a half-destroyed object.
    for (QTcpSocket *socket : m_server.findChildren<QTcpSocket *>()) {
        socket->disconnect(this);
        delete socket;
    }
}

// Port 0 lets the system pick a free port, so servers running in parallel don't collide.
bool FakeAuthServer::start() { return m_server.listen(QHostAddress::LocalHost, 0); }

QString FakeAuthServer::url() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void FakeAuthServer::setResponse(const QString &target, Response response)
{
    m_responses.insert(target, std::move(response));
}

void FakeAuthServer::setResponse(const QString &target, int status, const quorvel::Json::Value &body)
{
    setResponse(target, Response{status, QByteArray::fromStdString(body.dump())});
}

QList<FakeAuthServer::Request> FakeAuthServer::requestsTo(const QString &path) const
{
    QList<Request> out;
    for (const Request &request : m_requests)
        if (request.path == path)
            out.append(request);
    return out;
}

bool FakeAuthServer::releaseOne()
{
    // A held entry whose client has gone has a null QPointer; it is dropped and the next one
    // tried, so true means an answer was really written.
    while (!m_held.isEmpty()) {
        auto [socket, response] = m_held.takeFirst();
        if (socket) {
            answer(socket, response);
            return true;
        }
    }
    return false;
}

void FakeAuthServer::releaseAll()
{
    while (releaseOne()) {
    }
}

void FakeAuthServer::onReadyRead(QTcpSocket *socket)
{
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    // A read may bring part of a request or more than one, so parsing repeats until the buffer
    // lacks a full one.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        Request request;
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        const QByteArray target = requestLine.value(1);
        const qsizetype mark = target.indexOf('?');
        request.path = QString::fromUtf8(mark < 0 ? target : target.left(mark));
        if (mark >= 0)
            request.query = QUrlQuery(QString::fromUtf8(target.mid(mark + 1)));
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.insert(name, value);
            if (name == "content-length")
                length = value.toLongLong();
        }
        // The 4 is the blank line's "\r\n\r\n". With headerEnd 60 and a length of 10, 74 bytes are
        // needed; with fewer, the buffer stays untouched and the headers are parsed again on the
        // next read.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.remove(0, headerEnd + 4 + length);

        // The response is fixed on arrival, so changing the table later doesn't alter an answer
        // already held.
        const Response response = responseFor(request);
        m_requests.append(request);
        if (m_holding)
            m_held.append({QPointer<QTcpSocket>(socket), response});
        else
            answer(socket, response);
        emit requestReceived();
    }
}

FakeAuthServer::Response FakeAuthServer::responseFor(const Request &request) const
{
    const QString base = QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
    if (!request.query.isEmpty()) {
        // The query is compared as QUrlQuery writes it back, and a miss falls through to the entry
        // without a query.
        auto it = m_responses.constFind(base + QLatin1Char('?') + request.query.toString());
        if (it != m_responses.constEnd())
            return *it;
    }
    auto it = m_responses.constFind(base);
    if (it != m_responses.constEnd())
        return *it;
    return Response{404, R"({"code":404,"msg":"Not found"})"};
}

void FakeAuthServer::answer(QTcpSocket *socket, const Response &response)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
    head += "Content-Type: application/json\r\n";
    head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    head += "Connection: close\r\n\r\n";
    socket->write(head + response.body);
    // Closing waits until the pending bytes are written, so the answer isn't cut short.
    socket->disconnectFromHost();
}
