#pragma once

#include "common/Expected.h"
#include "common/PlainFolder.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace quorvel {

// File operations the dataset tools share. Folders and files chosen by the user
// or named in a dataset are outside data: only regular files are read or copied
// (a link is never followed, neither to a file nor into a folder), reads are
// capped, a link in the way of a write is replaced rather than written through,
// and nothing is deleted but a file the tool is about to replace.
namespace DatasetFiles {

inline constexpr qint64 kMaxJsonBytes = 64LL * 1024 * 1024;

// Whether anything (a file, a folder, a link, even a dangling one) is at the path.
bool exists(const QString &path);
// A folder and not a link.
bool isPlainFolder(const QString &path);

// Creates the folder with its missing parents when nothing is at the path;
// anything already there (even a file) is left as it is. Tools write beneath a
// chosen folder through PlainFolder, which refuses links on the way; this is
// for a folder the user picked.
Expected<void> ensureFolder(const QString &path);

using Flush = PlainFolder::Flush;

// Writes the bytes to the path atomically. A link at the path is replaced,
// never written through; a folder there is an error.
Expected<void> writeFile(const QString &path, const QByteArray &bytes, Flush flush = Flush::synced);
// Copies a plain file (never through a link) beneath a folder, the same way.
Expected<void> copyPlainFile(const PlainFolder &from, const QString &source, const PlainFolder &to,
                             const QString &destination, Flush flush = Flush::synced);

// The image encoded in the bytes, when its pixel size (read before decoding)
// is within `maxPixels`.
std::optional<QImage> decodeImage(const QByteArray &bytes, qint64 maxPixels);
// The PNG encoding of an image, or empty when it cannot be encoded.
QByteArray encodePNG(const QImage &image);
// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
QString sha256Hex(const QByteArray &bytes);
// Exactly 64 lower-case hexadecimal digits.
bool isSha256Hex(const QString &text);

// The folder's plain name for messages ("Merged" for "/data/Merged/").
QString folderName(const QString &path);

} // namespace DatasetFiles

} // namespace quorvel
