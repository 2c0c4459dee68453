#include "annotator/files/ImageFile.h"

#include <QFileInfo>
#include <QImageReader>

namespace quorvel::ImageFile {

std::optional<QImage> read(const QString &path, qint64 maxBytes, qint64 maxPixels)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes)
        return std::nullopt;
    QImageReader reader(path);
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
