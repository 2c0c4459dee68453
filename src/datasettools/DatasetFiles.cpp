/*
 * Small helpers around files, images and digests that keep no state between calls. Questions about
 * a path are answered from lstat, while writes and copies are handed to PlainFolder, which does
 * the link checks and the atomic replacement.
 */
#include "datasettools/DatasetFiles.h"

#include "annotator/files/ImageFile.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageWriter>

#include <limits>
#include <memory>

#include <sys/stat.h>

namespace quorvel::DatasetFiles {

namespace {

// Uses lstat, so a link is described itself rather than its target. Any failure gives no status, a
// folder that may not be searched as much as a missing name.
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

bool isPlainFolder(const QString &path)
{
    const auto status = linkStatus(path);
    return status && S_ISDIR(status->st_mode);
}

Expected<void> ensureFolder(const QString &path)
{
    // A dangling link or a file also ends here, so success does not promise that a folder is
    // there.
    if (exists(path))
        return {};
    if (!QDir().mkpath(path))
        return makeError(QStringLiteral("Could not create the folder “%1”.").arg(shown(path)));
    return {};
}

Expected<void> writeFile(const QString &path, const QByteArray &bytes, Flush flush)
{
    const QFileInfo file(path);
    return PlainFolder(file.absolutePath()).writeFile(file.fileName(), bytes, flush);
}

Expected<void> copyPlainFile(const PlainFolder &from, const QString &source, const PlainFolder &to,
                             const QString &destination, Flush flush)
{
    // The largest qint64 as limit lets any size through; the copy is streamed, so the file need
    // not fit in memory.
    Expected<std::unique_ptr<QFile>> opened = from.openFile(source, std::numeric_limits<qint64>::max());
    if (!opened)
        return makeError(opened.error());
    return to.writeFile(destination, **opened, flush);
}

std::optional<QImage> decodeImage(const QByteArray &bytes, qint64 maxPixels)
{
    QBuffer buffer;
    // The data must be set before opening, as QBuffer ignores setData while it is open.
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return ImageFile::decode(buffer, maxPixels);
}

QByteArray encodePNG(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    // A failed write may leave part of an image in the bytes, so a fresh empty array is returned
    // instead.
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
    // QFileInfo gives an empty file name for a path ending in a slash, so "/data/Merged/" is first
    // cleaned to "/data/Merged". The root "/" still gives an empty name.
    QString cleaned = QDir::cleanPath(path);
    return QFileInfo(cleaned).fileName();
}

} // namespace quorvel::DatasetFiles
