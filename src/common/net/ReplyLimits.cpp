#include "common/net/ReplyLimits.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QString>
#include <QTimer>

#include <memory>

namespace quorvel::ReplyLimits {

namespace {

constexpr char kBreachProperty[] = "quorvelReplyBreach";
// How much of a discarded body may wait in the reply between two reads.
constexpr qint64 kDiscardBuffer = 64 * 1024;

void abortFor(QNetworkReply *reply, Breach why)
{
    if (reply->isFinished())
        return;
    reply->setProperty(kBreachProperty, int(why));
    reply->abort();
}

} // namespace

void apply(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBodyBytes, Body body)
{
    // Owned by the reply, so it goes when the reply does.
    auto *timer = new QTimer(reply);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, reply, [reply] { abortFor(reply, Breach::deadline); });
    QObject::connect(reply, &QNetworkReply::finished, timer, &QTimer::stop);
    timer->start(deadline);

    // Refused as soon as the headers announce too much.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBodyBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBodyBytes)
            abortFor(reply, Breach::oversized);
    });
    // Counted on every read: Qt holds downloadProgress back to one signal per 100 ms, in
    // which a fast server can push tens of megabytes past the cap.
    auto received = std::make_shared<qint64>(0);
    const bool discard = body == Body::discard;
    if (discard)
        reply->setReadBufferSize(kDiscardBuffer);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, maxBodyBytes, received, discard] {
        const qint64 waiting = reply->bytesAvailable();
        if (*received + waiting > maxBodyBytes) {
            abortFor(reply, Breach::oversized);
            return;
        }
        if (discard)
            *received += reply->skip(waiting);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBodyBytes](qint64 receivedSoFar, qint64) {
        if (receivedSoFar > maxBodyBytes)
            abortFor(reply, Breach::oversized);
    });
}

Breach breach(const QNetworkReply &reply)
{
    const QVariant value = reply.property(kBreachProperty);
    return value.isValid() ? Breach(value.toInt()) : Breach::none;
}

QString sizeText(qint64 bytes)
{
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    if (bytes >= 1024 && bytes % 1024 == 0)
        return QStringLiteral("%1 KiB").arg(bytes / 1024);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString secondsText(std::chrono::milliseconds time)
{
    return QStringLiteral("%1 s").arg(QString::number(double(time.count()) / 1000.0, 'g', 6));
}

} // namespace quorvel::ReplyLimits
