#pragma once

#include <QIODevice>
#include <QImage>
#include <QString>

#include <optional>

namespace quorvel {
class PlainFolder;
}

namespace quorvel::ImageFile {

// Region pictures and crops are small; anything far larger is not one of ours.
inline constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kMaxPixels = 50LL * 1000 * 1000;

// The first image of a picture file in its stored orientation, or none when the
// path is not a regular file (a link, a folder, a FIFO, a device), is larger
// than the caps, or does not decode. The pixel size is checked before anything
// is decoded. A link is never followed: a dataset's picture that points
// elsewhere is not the dataset's.
std::optional<QImage> read(const QString &path, qint64 maxBytes = kMaxBytes, qint64 maxPixels = kMaxPixels);
// The same for a path beneath a folder, no folder on the way a link either.
std::optional<QImage> read(const PlainFolder &folder, const QString &path, qint64 maxBytes = kMaxBytes,
                           qint64 maxPixels = kMaxPixels);
// The first image of an opened file or buffer.
std::optional<QImage> decode(QIODevice &device, qint64 maxPixels = kMaxPixels);

} // namespace quorvel::ImageFile
