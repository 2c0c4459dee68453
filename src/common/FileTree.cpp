#include "common/FileTree.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::FileTree {

namespace {

// Folders nested deeper than this are not ours; stopping keeps the descent
// within the open file limit.
constexpr int kMaxDepth = 64;

QString reason() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Empties the folder open as `fd` (which this takes over) through names relative
// to it, so a folder swapped for a link meanwhile is never entered.
bool emptyFolder(int fd, int depth)
{
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    bool ok = true;
    while (dirent *entry = ::readdir(dir)) {
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat status {};
        if (::fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = ok && errno == ENOENT;
            continue;
        }
        if (!S_ISDIR(status.st_mode)) {
            ok = (::unlinkat(fd, name, 0) == 0 || errno == ENOENT) && ok;
            continue;
        }
        const int child = ::openat(fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0 || depth >= kMaxDepth) {
            if (child >= 0)
                ::close(child);
            ok = false;
            continue;
        }
        ok = emptyFolder(child, depth + 1) && ok;
        ok = (::unlinkat(fd, name, AT_REMOVEDIR) == 0 || errno == ENOENT) && ok;
    }
    ::closedir(dir);
    return ok;
}

} // namespace

Expected<void> remove(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    if (::lstat(name.constData(), &status) != 0) {
        if (errno == ENOENT)
            return {};
        return makeError(QStringLiteral("Cannot remove %1: %2").arg(path, reason()));
    }
    if (!S_ISDIR(status.st_mode)) {
        if (::unlink(name.constData()) == 0 || errno == ENOENT)
            return {};
        return makeError(QStringLiteral("Cannot remove %1: %2").arg(path, reason()));
    }
    // O_NOFOLLOW: a link put in the folder's place after the lstat is not entered.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return makeError(QStringLiteral("Cannot remove %1: %2").arg(path, reason()));
    const bool emptied = emptyFolder(fd, 0);
    if (::rmdir(name.constData()) == 0 || errno == ENOENT)
        return {};
    if (!emptied)
        return makeError(QStringLiteral("Cannot remove everything in %1.").arg(path));
    return makeError(QStringLiteral("Cannot remove %1: %2").arg(path, reason()));
}

} // namespace quorvel::FileTree
