#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>

// A loopback HTTP server that answers every request the way a broken or hostile
// server would: it drips its body one byte at a time, or floods a body far
// larger than any client should keep. Runs on the test's own event loop.
//
//     HostileHttpServer server(HostileHttpServer::Answer::drip());
//     QVERIFY(server.isListening());
//     … point a client at server.url("/feed.json") …
class HostileHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        // The Content-Length sent; below 0, none (the body ends when the
        // connection closes).
        qint64 announcedLength = -1;
        // Drip: one byte of `dripByte` each `dripInterval`, for ever.
        bool drip = false;
        std::chrono::milliseconds dripInterval{100};
        char dripByte = ' ';
        // Flood: `floodBytes` of filler as fast as the client takes them.
        qint64 floodBytes = 0;

        static Answer dripping(std::chrono::milliseconds interval = std::chrono::milliseconds(100))
        {
            Answer answer;
            answer.drip = true;
            answer.dripInterval = interval;
            return answer;
        }
        static Answer flooding(qint64 bytes, bool announced)
        {
            Answer answer;
            answer.announcedLength = announced ? bytes : -1;
            answer.floodBytes = bytes;
            return answer;
        }
    };

    explicit HostileHttpServer(Answer answer) : m_answer(answer)
    {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
                connect(socket, &QTcpSocket::disconnected, this, [this] { ++closedConnections; });
            }
        });
        m_server.listen(QHostAddress::LocalHost, 0);
    }

    bool isListening() const { return m_server.isListening(); }
    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    int requests = 0;
    // Body bytes handed to the sockets so far.
    qint64 bodyBytesSent = 0;
    // Connections that ended, by either side.
    int closedConnections = 0;

private:
    void onReadyRead(QTcpSocket *socket)
    {
        QByteArray &buffer = m_buffers[socket];
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        qint64 length = 0;
        for (const QByteArray &line : buffer.left(headerEnd).split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().toLower() == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        if (buffer.size() < headerEnd + 4 + length)
            return;
        buffer.clear();
        ++requests;
        disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
        connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });

        QByteArray head = "HTTP/1.1 " + QByteArray::number(m_answer.status) + " Hostile\r\n"
                          "Content-Type: application/json\r\n";
        if (m_answer.announcedLength >= 0)
            head += "Content-Length: " + QByteArray::number(m_answer.announcedLength) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        if (m_answer.drip)
            startDrip(socket);
        else
            flood(socket, m_answer.floodBytes);
    }

    void startDrip(QTcpSocket *socket)
    {
        auto *timer = new QTimer(socket);
        connect(timer, &QTimer::timeout, socket, [this, socket] {
            socket->write(QByteArray(1, m_answer.dripByte));
            ++bodyBytesSent;
        });
        timer->start(m_answer.dripInterval);
    }

    void flood(QTcpSocket *socket, qint64 total)
    {
        // Written as the client reads, so the server itself holds little.
        auto *left = new qint64(total);
        connect(socket, &QObject::destroyed, [left] { delete left; });
        auto refill = [this, socket, left] {
            static const QByteArray chunk(64 * 1024, ' ');
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()
                   && socket->state() == QAbstractSocket::ConnectedState) {
                const qint64 n = std::min<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
                bodyBytesSent += n;
            }
            if (*left == 0)
                socket->disconnectFromHost();
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, refill);
        refill();
    }

    Answer m_answer;
    QTcpServer m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
