#pragma once

#include <QByteArray>
#include <QIODevice>

namespace quorvel {

// Reads what is left of the device, but no more than maxBytes + 1 bytes, so a
// caller can tell a file that is over its cap (the result is longer than
// maxBytes) without reading all of it. Unlike QIODevice::read(maxBytes + 1),
// it never sets aside the whole cap up front: a 2 KiB file costs 2 KiB, not a
// 64 MiB allocation. A read error ends the data early; check device.errorString().
QByteArray readBounded(QIODevice &device, qint64 maxBytes);

} // namespace quorvel
