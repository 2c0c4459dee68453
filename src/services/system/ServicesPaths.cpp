/*
 * Locates a per-user data folder by name and makes it on demand.
 */
#include "services/system/ServicesPaths.h"

#include <QDir>
#include <QStandardPaths>

namespace quorvel::ServicesPaths {

QString dataFolder(const QString &name)
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        return QString();
    const QString path = QDir(base).filePath(name);
    // mkpath also returns true for a folder that already exists.
    if (!QDir().mkpath(path))
        return QString();
    return path;
}

} // namespace quorvel::ServicesPaths
