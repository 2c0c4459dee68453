/*
 * Turns a path or a raw descriptor into an open QFile or its bytes, judging the file by fstat on
 * the descriptor. A path goes through open, which hands its descriptor to adopt; read then passes
 * the resulting file to readAll. The size limit is therefore tested on the file's status first and
 * on the arriving bytes again.
 */
#include "common/RegularFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::RegularFile {

Expected<std::unique_ptr<QFile>> open(const QString &path, qint64 maxBytes, Links links)
{
    if (path.isEmpty())
        return makeError(QStringLiteral("No file was given."));
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        // With Links::follow, ELOOP means the links on the path are circular or too many, so that
        // case falls through to the system's own message.
        if (errno == ELOOP && links == Links::refuse)
            return makeError(QStringLiteral("%1 is a symbolic link, not a file.").arg(path));
        return makeError(QStringLiteral("Could not read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return adopt(fd, path, maxBytes);
}

Expected<std::unique_ptr<QFile>> adopt(int fd, const QString &path, qint64 maxBytes)
{
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return makeError(QStringLiteral("%1 is not a regular file.").arg(path));
    }
    // The limit itself is allowed: with 100 as `maxBytes`, a file of 100 bytes passes and one of
    // 101 is refused.
    if (status.st_size > maxBytes) {
        ::close(fd);
        return makeError(QStringLiteral("%1 is too large (%2 bytes; at most %3 are read).")
                             .arg(path, QString::number(qint64(status.st_size)), QString::number(maxBytes)));
    }
    // Reads of a regular file never block; the flag only mattered for the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle makes the QFile close the descriptor when it goes; without it every opened
    // file would leak one.
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return makeError(QStringLiteral("Could not read %1: %2").arg(path, file->errorString()));
    }
    return file;
}

Expected<QByteArray> read(const QString &path, qint64 maxBytes, Links links)
{
    Expected<std::unique_ptr<QFile>> file = open(path, maxBytes, links);
    if (!file)
        return makeError(file.error());
    return readAll(**file, path, maxBytes);
}

Expected<QByteArray> readAll(QFile &file, const QString &path, qint64 maxBytes)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min(file.size(), maxBytes)));
    char buffer[64 * 1024];
    for (;;) {
        // With a limit of 100000 and a file grown to 150000 bytes, the first read adds 65536; the
        // second would make 131072, so an error is returned and the partial bytes are dropped.
        const qint64 count = file.read(buffer, sizeof buffer);
        if (count < 0)
            return makeError(QStringLiteral("Could not read %1: %2").arg(path, file.errorString()));
        if (count == 0)
            break;
        // A file that grew after it was opened still stops at the limit.
        if (bytes.size() + count > maxBytes)
            return makeError(
                QStringLiteral("%1 is too large (more than %2 bytes).").arg(path, QString::number(maxBytes)));
        bytes.append(buffer, qsizetype(count));
    }
    return bytes;
}

} // namespace quorvel::RegularFile
