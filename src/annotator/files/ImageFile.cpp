/*
 * Turns a bare path or a path beneath a folder into an image by opening it first and then running
 * one shared decoder on the open device. A failure at any step gives an empty optional, and the
 * opener's error is dropped.
 */
#include "annotator/files/ImageFile.h"

#include "common/PlainFolder.h"
#include "common/RegularFile.h"

#include <QImageReader>

namespace quorvel::ImageFile {

std::optional<QImage> read(const QString &path, qint64 maxBytes, qint64 maxPixels)
{
    // Checked on what was opened, so a file swapped for a FIFO meanwhile
    // cannot block the read.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, maxBytes, RegularFile::Links::refuse);
    if (!file)
        return std::nullopt;
    return decode(**file, maxPixels);
}

std::optional<QImage> read(const PlainFolder &folder, const QString &path, qint64 maxBytes, qint64 maxPixels)
{
    Expected<std::unique_ptr<QFile>> file = folder.openFile(path, maxBytes);
    if (!file)
        return std::nullopt;
    return decode(**file, maxPixels);
}

std::optional<QImage> decode(QIODevice &device, qint64 maxPixels)
{
    QImageReader reader(&device);
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // Widened to 64 bits before multiplying: 70000 by 70000 is 4.9 billion, more than an int
    // holds.
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace quorvel::ImageFile
