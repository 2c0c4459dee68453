#include "annotator/files/ManifestFolder.h"

#include "common/PlainFolder.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace quorvel::ManifestFolder {

bool isManifestFileName(const QString &fileName)
{
    if (!fileName.startsWith(QLatin1String("manifest_")))
        return false;
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && QStringView(fileName).mid(dot + 1) == QLatin1String("json");
}

bool fileNameLess(const QString &a, const QString &b)
{
    // QString compares UTF-16 units, which puts U+10000 and above before U+E000.
    const QList<uint> ua = a.normalized(QString::NormalizationForm_C).toUcs4();
    const QList<uint> ub = b.normalized(QString::NormalizationForm_C).toUcs4();
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end());
}

QStringList listManifests(const QString &folder)
{
    const QDir dir(folder);
    // Every entry counts, hidden ones too; a listed name that is no file fails to load.
    const QStringList names =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    QStringList kept;
    for (const QString &name : names) {
        if (isManifestFileName(name))
            kept << name;
    }
    std::stable_sort(kept.begin(), kept.end(), fileNameLess);
    for (QString &name : kept)
        name = dir.absoluteFilePath(name);
    return kept;
}

QString stamp(const QString &manifestPath)
{
    if (manifestPath.isEmpty())
        return QString();
    QString name = QFileInfo(manifestPath).fileName();
    name.remove(QStringLiteral("manifest_"));
    name.remove(QStringLiteral(".json"));
    return name;
}

QString boardImagePath(const QString &folder, const QString &stamp)
{
    return QDir(folder).filePath(QStringLiteral("board_") + stamp + QStringLiteral(".png"));
}

QString playerImagePath(const QString &folder, qint64 playerNumber, const QString &stamp)
{
    return QDir(folder).filePath(QStringLiteral("player") + QString::number(playerNumber) + QLatin1Char('_') + stamp
                                 + QStringLiteral(".png"));
}

std::optional<QString> cropPath(const std::optional<QString> &folder, const std::optional<QString> &storedPath)
{
    if (!folder || folder->isEmpty() || !storedPath || storedPath->isEmpty())
        return std::nullopt;
    const QString &path = *storedPath;
    if (path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return std::nullopt;
    const QStringList segments = path.split(QLatin1Char('/'));
    if (segments.contains(QStringLiteral("..")))
        return std::nullopt;
    return QDir::cleanPath(*folder + QLatin1Char('/') + path);
}

std::optional<QString> openableCropFile(const std::optional<QString> &folder,
                                        const std::optional<QString> &storedPath)
{
    const std::optional<QString> path = cropPath(folder, storedPath);
    if (!path || !PlainFolder(*folder).hasPlainFile(*path))
        return std::nullopt;
    return *path;
}

} // namespace quorvel::ManifestFolder
