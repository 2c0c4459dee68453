#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace quorvel::RegularFile {

// Whether the last component of a path may be a symbolic link to a file.
enum class Links { follow, refuse };

// Opens a file that came from outside (a settings path, a listing, a manifest)
// for reading, but only when it is a regular file of at most `maxBytes`: a FIFO
// or a device would block the open or never end, and a folder is not a file.
// The open never blocks, and the checks apply to what was opened, so the file
// cannot be swapped for another between check and read. The error names the
// path and says why.
Expected<std::unique_ptr<QFile>> open(const QString &path, qint64 maxBytes, Links links = Links::follow);

// The same checks on a descriptor the caller opened without blocking (which
// this takes over, closing it on failure); `path` names it in errors.
Expected<std::unique_ptr<QFile>> adopt(int fd, const QString &path, qint64 maxBytes);

// The whole file, with the same checks.
Expected<QByteArray> read(const QString &path, qint64 maxBytes, Links links = Links::follow);
// What is left of an opened file, with the cap checked again while reading: the
// file may have grown since it was opened.
Expected<QByteArray> readAll(QFile &file, const QString &path, qint64 maxBytes);

} // namespace quorvel::RegularFile
