#pragma once

#include <QImage>
#include <QString>

#include <optional>

namespace quorvel::ImageFile {

// Region pictures and crops are small; anything far larger is not one of ours.
inline constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 50LL * 1000 * 1000;

// The first image of a picture file in its stored orientation, or none when the
// path is not a regular file (a folder, a FIFO, a device), is larger than the
// caps, or does not decode. The pixel size is checked before anything is decoded.
std::optional<QImage> read(const QString &path, qint64 maxBytes = kMaxBytes, qint64 maxPixels = kMaxPixels);

} // namespace quorvel::ImageFile
