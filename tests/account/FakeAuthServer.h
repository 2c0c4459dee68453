#pragma once

#include "common/Json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>

// A stand-in for the Supabase Auth server on 127.0.0.1: records each request
// and answers it from a table of canned responses (404 for anything else).
// While held, answers wait until released, so tests can look at busy states.
class FakeAuthServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path;      // without the query
        QUrlQuery query;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
        quorvel::Json::Value json() const;
        QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
    };
    struct Response {
        int status = 200;
        QByteArray body = "{}";
        QList<std::pair<QByteArray, QByteArray>> headers; // sent besides the usual ones
    };

    explicit FakeAuthServer(QObject *parent = nullptr);
    // Connections still open (a held answer) go first, quietly.
    ~FakeAuthServer() override;

    bool start();
    QString url() const;
    quint16 port() const { return m_server.serverPort(); }

    // `target` is "METHOD /path" or "METHOD /path?query" (matched first).
    void setResponse(const QString &target, Response response);
    void setResponse(const QString &target, int status, const quorvel::Json::Value &body);

    void setHolding(bool holding) { m_holding = holding; }
    int heldCount() const { return int(m_held.size()); }
    // Sends the oldest held answer; false when none waits.
    bool releaseOne();
    void releaseAll();

    const QList<Request> &requests() const { return m_requests; }
    QList<Request> requestsTo(const QString &path) const;
    void clearRequests() { m_requests.clear(); }

signals:
    void requestReceived();

private:
    void onReadyRead(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Response &response);
    Response responseFor(const Request &request) const;

    QTcpServer m_server;
    QHash<QString, Response> m_responses;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QList<Request> m_requests;
    bool m_holding = false;
    QList<std::pair<QPointer<QTcpSocket>, Response>> m_held;
};
