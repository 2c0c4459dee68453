#include "annotator/files/ImageFile.h"

#include "common/RegularFile.h"

#include <QImageReader>

namespace quorvel::ImageFile {

std::optional<QImage> read(const QString &path, qint64 maxBytes, qint64 maxPixels)
{
    // Checked on what was opened, so a file swapped for a FIFO meanwhile
    // cannot block the read.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, maxBytes);
    if (!file)
        return std::nullopt;
    QImageReader reader(file->get());
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > maxPixels)
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace quorvel::ImageFile
