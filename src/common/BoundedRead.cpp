/*
 * Reads a device in chunks of up to 64 KiB until it ends, fails or passes the cap by one byte.
 */
#include "common/BoundedRead.h"

#include <algorithm>

namespace quorvel {

QByteArray readBounded(QIODevice &device, qint64 maxBytes)
{
    QByteArray bytes;
    // Used only to reserve memory: the loop below reads on whatever size the device reports.
    const qint64 expected = device.size() - device.pos();
    if (expected > 0)
        bytes.reserve(qsizetype(std::min(expected, maxBytes) + 1));
    char chunk[64 * 1024];
    while (bytes.size() <= maxBytes) {
        const qint64 wanted = std::min<qint64>(sizeof chunk, maxBytes + 1 - bytes.size());
        const qint64 got = device.read(chunk, wanted);
        if (got <= 0)
            break;
        bytes.append(chunk, qsizetype(got));
    }
    return bytes;
}

} // namespace quorvel
