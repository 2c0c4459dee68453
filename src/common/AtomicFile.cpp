#include "common/AtomicFile.h"

#include <QSaveFile>

namespace quorvel::AtomicFile {

Expected<void> write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, reason));
    }
    // Buffered bytes reach the disk only here; QSaveFile::commit() does not notice
    // when that last write fails (a full disk or a file size limit), and would put
    // a short file in place.
    if (!file.flush()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return makeError(QStringLiteral("Could not write %1: %2").arg(path, file.errorString()));
    return {};
}

} // namespace quorvel::AtomicFile
