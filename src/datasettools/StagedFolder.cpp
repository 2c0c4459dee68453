/*
 * Builds a new output folder under a temporary hidden name and puts it in place with a single
 * rename. beside() checks that the destination is free and makes the build folder; the caller
 * fills path() and then calls publish(), which checks again and renames. Ownership of the folder
 * on disk is carried by m_path: while it is non-empty the destructor deletes the folder, so a
 * failed publish() or an early return cleans up by itself.
 */
#include "datasettools/StagedFolder.h"

#include "datasettools/DatasetFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/stat.h>

namespace quorvel {

namespace {

// Hidden and system entries count as content, so a folder holding only a dotfile is not empty.
bool isEmptyFolder(const QString &path)
{
    return DatasetFiles::isPlainFolder(path) &&
           QDir(path).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

} // namespace

std::optional<QString> StagedFolder::occupied(const QString &destination, const QString &shownName)
{
    if (!DatasetFiles::exists(destination) || isEmptyFolder(destination))
        return std::nullopt;
    return QStringLiteral("“%1” already exists and is not empty. A new dataset is never added to an old one (a crop "
                          "could end up twice, or in both Training and Validation): choose another name, or move "
                          "“%1” away first.")
        .arg(shownName);
}

Expected<StagedFolder> StagedFolder::beside(const QString &destination, const QString &shownName)
{
    if (const std::optional<QString> taken = occupied(destination, shownName))
        return makeError(*taken);
    const QFileInfo info(destination);
    const QString parent = info.absolutePath();
    if (Expected<void> made = DatasetFiles::ensureFolder(parent); !made)
        return makeError(made.error());
    // A fresh name made with mkdir, which fails rather than reuse anything
    // there; the folder gets the usual permissions (a temporary folder's are
    // owner-only, and this one becomes the user's dataset).
    QString build;
    // Only a name that is already taken leads to another try, at most 16 in all; other errors end
    // the loop at once. For a destination "/data/set" and the random number 0x1a2b, the candidate
    // is "/data/.set.partial-00001a2b".
    for (int attempt = 0; attempt < 16 && build.isEmpty(); ++attempt) {
        const QString candidate = QDir(parent).filePath(QStringLiteral(".%1.partial-%2")
                                                            .arg(info.fileName())
                                                            .arg(QRandomGenerator::global()->generate(), 8, 16,
                                                                 QLatin1Char('0')));
        if (::mkdir(QFile::encodeName(candidate).constData(), 0777) == 0)
            build = candidate;
        else if (errno != EEXIST)
            break;
    }
    if (build.isEmpty())
        return makeError(QStringLiteral("Could not create a folder in “%1”: %2")
                             .arg(QDir::toNativeSeparators(parent), QString::fromLocal8Bit(strerror(errno))));
    return StagedFolder(build, info.absoluteFilePath(), shownName);
}

StagedFolder::StagedFolder(QString path, QString destination, QString shownName)
    : m_path(std::move(path)), m_destination(std::move(destination)), m_shownName(std::move(shownName))
{
}

// The exchange leaves the source with an empty path. Without it both destructors would remove the
// same folder, and the moved-from one would do so while the new owner still builds in it.
StagedFolder::StagedFolder(StagedFolder &&other) noexcept
    : m_path(std::exchange(other.m_path, QString())),
      m_destination(std::move(other.m_destination)),
      m_shownName(std::move(other.m_shownName))
{
}

StagedFolder::~StagedFolder()
{
    // Only what this run made: removeRecursively unlinks a link, never its target.
    if (!m_path.isEmpty())
        QDir(m_path).removeRecursively();
}

Expected<void> StagedFolder::publish()
{
    // Building can take long, so the check made in beside() may no longer hold.
    if (const std::optional<QString> taken = occupied(m_destination, m_shownName))
        return makeError(*taken);
    // A folder renamed over an empty one replaces it; over one with entries the
    // rename fails and nothing moves.
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_destination).constData()) != 0)
        return makeError(QStringLiteral("Could not move the new dataset into “%1”: %2")
                             .arg(QDir::toNativeSeparators(m_destination), QString::fromLocal8Bit(strerror(errno))));
    // The old path no longer exists after the rename; an empty one tells the destructor that there
    // is nothing to remove.
    m_path.clear();
    return {};
}

} // namespace quorvel
