#include "datasettools/DatasetFiles.h"

#include "common/BoundedRead.h"
#include "common/RegularFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace quorvel::DatasetFiles {

namespace {

std::optional<struct stat> linkStatus(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return status;
}

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

} // namespace

bool exists(const QString &path) { return !path.isEmpty() && linkStatus(path).has_value(); }

bool isPlainFile(const QString &path)
{
    const auto status = linkStatus(path);
    return status && S_ISREG(status->st_mode);
}

bool isPlainFolder(const QString &path)
{
    const auto status = linkStatus(path);
    return status && S_ISDIR(status->st_mode);
}

Expected<QByteArray> readPlainFile(const QString &path, qint64 maxBytes)
{
    const auto status = linkStatus(path);
    if (!status)
        return makeError(QStringLiteral("“%1” does not exist.").arg(shown(path)));
    if (!S_ISREG(status->st_mode))
        return makeError(QStringLiteral("“%1” is not a regular file.").arg(shown(path)));
    if (status->st_size > maxBytes)
        return makeError(QStringLiteral("“%1” is larger than %2 MiB.").arg(shown(path)).arg(maxBytes / (1024 * 1024)));
    // Opened without following a link and without blocking, and checked again
    // once open: the entry may have been swapped for a FIFO or a link since.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, maxBytes, RegularFile::Links::refuse);
    if (!file)
        return makeError(file.error());
    // The file may have grown since it was measured.
    QByteArray bytes = readBounded(**file, maxBytes);
    if (bytes.size() > maxBytes)
        return makeError(QStringLiteral("“%1” is larger than %2 MiB.").arg(shown(path)).arg(maxBytes / (1024 * 1024)));
    return bytes;
}

Expected<void> ensureFolder(const QString &path)
{
    if (exists(path))
        return {};
    if (!QDir().mkpath(path))
        return makeError(QStringLiteral("Could not create the folder “%1”.").arg(shown(path)));
    return {};
}

namespace {

// Makes room for a file at the path: a link there is removed (a write never goes
// through it), a folder is an error.
Expected<void> clearWritePath(const QString &path)
{
    if (const auto status = linkStatus(path)) {
        if (S_ISDIR(status->st_mode))
            return makeError(QStringLiteral("“%1” is a folder.").arg(shown(path)));
        if (S_ISLNK(status->st_mode) && !QFile::remove(path))
            return makeError(QStringLiteral("Could not replace the link “%1”.").arg(shown(path)));
    }
    return {};
}

// Writes through `fill` into a new file beside the path, then renames it into
// place, synced first when asked.
Expected<void> writeAtomically(const QString &path, Flush flush, const std::function<QString(QFileDevice &)> &fill)
{
    if (Expected<void> clear = clearWritePath(path); !clear)
        return clear;
    if (flush == Flush::synced) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(path), file.errorString()));
        if (const QString error = fill(file); !error.isEmpty()) {
            file.cancelWriting();
            return makeError(error);
        }
        if (!file.commit())
            return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(path), file.errorString()));
        return {};
    }
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    if (!file.open())
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(path), file.errorString()));
    if (const QString error = fill(file); !error.isEmpty())
        return makeError(error);
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                        QFileDevice::ReadOther);
    if (!file.flush())
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(path), file.errorString()));
    if (::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(path), QString::fromLocal8Bit(strerror(errno))));
    file.setAutoRemove(false);
    return {};
}

} // namespace

Expected<void> writeFile(const QString &path, const QByteArray &bytes, Flush flush)
{
    return writeAtomically(path, flush, [&](QFileDevice &file) {
        if (file.write(bytes) != bytes.size())
            return QStringLiteral("Could not write “%1”: %2").arg(shown(path), file.errorString());
        return QString();
    });
}

Expected<void> copyPlainFile(const QString &source, const QString &destination, Flush flush)
{
    if (!isPlainFile(source))
        return makeError(QStringLiteral("“%1” is not a regular file.").arg(shown(source)));
    Expected<std::unique_ptr<QFile>> opened =
        RegularFile::open(source, std::numeric_limits<qint64>::max(), RegularFile::Links::refuse);
    if (!opened)
        return makeError(opened.error());
    QFile &in = **opened;
    return writeAtomically(destination, flush, [&](QFileDevice &out) {
        QByteArray chunk;
        while (!(chunk = in.read(1 << 20)).isEmpty()) {
            if (out.write(chunk) != chunk.size())
                return QStringLiteral("Could not write “%1”: %2").arg(shown(destination), out.errorString());
        }
        if (in.error() != QFileDevice::NoError)
            return QStringLiteral("Could not read “%1”: %2").arg(shown(source), in.errorString());
        return QString();
    });
}

std::optional<QImage> decodeImage(const QByteArray &bytes, qint64 maxPixels)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

QByteArray encodePNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    if (!writer.write(image))
        return QByteArray();
    return bytes;
}

QString sha256Hex(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

bool isSha256Hex(const QString &text)
{
    if (text.size() != 64)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QString folderName(const QString &path)
{
    QString cleaned = QDir::cleanPath(path);
    return QFileInfo(cleaned).fileName();
}

} // namespace quorvel::DatasetFiles
