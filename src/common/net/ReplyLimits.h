#pragma once

#include <QString>

#include <chrono>

class QNetworkReply;

// Bounds one answer of a server that may be broken or hostile. Qt's transfer
// time-out only measures silence, so a server that drips a byte every few
// seconds would hold a request for ever; and a reply buffers its whole body, so
// a server that sends gigabytes would grow the app by as much.
namespace quorvel::ReplyLimits {

// What a caller does with the body of the answer.
enum class Body {
    keep,    // read by the caller once the reply has finished
    discard, // not needed: dropped as it arrives, so it never piles up
};

// Why a reply was cut short by its limits.
enum class Breach { none, deadline, oversized };

// Aborts `reply` once `deadline` has passed since this call, or once its body,
// as announced or as received, is larger than `maxBodyBytes`. Call it right
// after sending, on the reply's thread.
void apply(QNetworkReply *reply, std::chrono::milliseconds deadline, qint64 maxBodyBytes, Body body = Body::keep);

// The limit that aborted `reply`, if any.
Breach breach(const QNetworkReply &reply);

// The size as people read it: "64 KiB", "1 MiB", "300 bytes".
QString sizeText(qint64 bytes);
// The time as people read it: "20 s", "0.3 s".
QString secondsText(std::chrono::milliseconds time);

} // namespace quorvel::ReplyLimits
