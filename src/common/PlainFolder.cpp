/*
 * Reads, writes, lists and checks files beneath one root folder without following symbolic links
 * below it. Operations that touch the disk first have steps() split the path into names and refuse
 * what lies outside the root. openFolders() then opens those folders one after another, and the
 * file calls use the last name relative to the descriptor where the walk ended. Since they work
 * from that descriptor and not from a path text, a folder replaced by a link after the walk cannot
 * redirect them. Writes fill a temporary file and rename it over the target.
 */
#include "common/PlainFolder.h"

#include "common/RegularFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace quorvel {

namespace {

QString shown(const QString &path) { return QDir::toNativeSeparators(path); }

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString linkText(const QString &path)
{
    return QStringLiteral("“%1” is a symbolic link; Quorvel does not read or write through links.").arg(shown(path));
}

QString outsideText(const QString &path, const QString &root)
{
    return QStringLiteral("“%1” does not lie inside “%2”.").arg(shown(path), shown(root));
}

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // The swap hands the old descriptor to `other`, whose destructor closes it. In step() the
    // parent folder therefore closes when `next` goes out of scope.
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    // After this the destructor closes nothing; the caller must close the descriptor or pass it
    // on.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The folder at the end of a walk, or where and why the walk stopped.
struct Walk {
    // Open only after a complete walk. A walk that stops leaves -1 here, which is what ok() tests.
    Descriptor dir;
    QString stoppedAt; // the path that could not be opened or made
    int error = 0;     // its errno, when it was no link
    bool link = false;

    bool ok() const { return dir.get() >= 0; }
    // Why the walk stopped: the link by name, else the system's reason alone.
    QString why() const { return link ? linkText(stoppedAt) : reason(error); }
};

// Opens `name` in the folder `dir` as a folder without following a link; on
// failure records in `walk` whether a link stood there.
bool step(Walk &walk, const QByteArray &name, const QString &path)
{
    Descriptor next(::openat(walk.dir.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next.get() < 0) {
        // Saved at once, because the fstatat below may overwrite errno.
        walk.error = errno;
        struct stat status {};
        // The errno of the failed open does not reliably tell a link from a plain file, so the
        // entry itself is examined. This needs the parent folder, which is why walk.dir is reset
        // only afterwards.
        walk.link = ::fstatat(walk.dir.get(), name.constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
                    && S_ISLNK(status.st_mode);
        walk.stoppedAt = path;
        walk.dir = Descriptor();
        return false;
    }
    walk.dir = std::move(next);
    return true;
}

// The folder reached from the root through `folders`, opened one step at a
// time without following a link; with `create`, missing folders are made on
// the way (the root too, as any folder the user picked would be).
Walk openFolders(const QString &root, const QStringList &folders, bool create)
{
    Walk walk;
    const QByteArray rootName = QFile::encodeName(root);
    // There is no O_NOFOLLOW here: the root may itself be a link or be reached through one. Only
    // the steps below it refuse links.
    walk.dir = Descriptor(::open(rootName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!walk.ok() && errno == ENOENT && create && QDir().mkpath(root))
        walk.dir = Descriptor(::open(rootName.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    QString walked = QDir::cleanPath(root);
    if (!walk.ok()) {
        walk.error = errno;
        walk.stoppedAt = walked;
        return walk;
    }
    // `walked` serves the messages only. For root /data and folders a, b it becomes /data/a and
    // then /data/a/b, while the opening goes by descriptor and single name.
    for (const QString &folder : folders) {
        const QByteArray name = QFile::encodeName(folder);
        walked += QLatin1Char('/') + folder;
        // Making the folder without looking first leaves no gap between a check and the creation.
        // EEXIST only says that something has this name; step() then accepts a folder and refuses
        // a link or a file. Folders made before a failure stay.
        if (create && ::mkdirat(walk.dir.get(), name.constData(), 0777) != 0 && errno != EEXIST) {
            walk.error = errno;
            walk.stoppedAt = walked;
            walk.dir = Descriptor();
            return walk;
        }
        if (!step(walk, name, walked))
            return walk;
    }
    return walk;
}

} // namespace

PlainFolder::PlainFolder(QString root) : m_root(std::move(root)) {}

QString PlainFolder::linkError(const QString &path) { return linkText(path); }

// A path outside the root gives the cleaned root, just like the root itself, so the result does
// not show that a path was refused. Callers that must know ask steps() first.
QString PlainFolder::filePath(const QString &relative) const
{
    const std::optional<QStringList> parts = steps(relative);
    if (!parts || parts->isEmpty())
        return QDir::cleanPath(m_root);
    return QDir::cleanPath(m_root + QLatin1Char('/') + parts->join(QLatin1Char('/')));
}

// No value means outside the root, and an empty list means the root itself. With root /data,
// "/data/a/../b" is cleaned first and gives [b], and "a/./b" gives [a, b], but the relative
// "a/../b" is refused although it would end inside.
std::optional<QStringList> PlainFolder::steps(const QString &path) const
{
    QString relative = path;
    if (QDir::isAbsolutePath(path)) {
        const QString root = QDir::cleanPath(QDir(m_root).absolutePath());
        const QString cleaned = QDir::cleanPath(path);
        if (cleaned == root)
            return QStringList();
        // The closing slash keeps /data2/x from counting as inside /data. A root of "/" already
        // has one, and a second would match nothing.
        const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
        if (!cleaned.startsWith(prefix))
            return std::nullopt;
        relative = cleaned.mid(prefix.size());
    }
    // The system calls take C strings, so a name would be cut short at a null character and
    // another file would be meant.
    if (relative.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    for (const QString &part : relative.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        // openat follows ".." to the parent, so one such part could lead the walk out of the root.
        if (part == QLatin1String(".."))
            return std::nullopt;
        parts << part;
    }
    return parts;
}

Expected<std::unique_ptr<QFile>> PlainFolder::openFile(const QString &path, qint64 maxBytes) const
{
    // An empty list is the root, which is a folder and leaves no file name to take. In the other
    // cases the last part is the file and the rest are the folders to walk.
    std::optional<QStringList> parts = steps(path);
    if (!parts || parts->isEmpty())
        return makeError(outsideText(path, m_root));
    const QString name = parts->takeLast();
    const QString full = filePath(path);
    const Walk walk = openFolders(m_root, *parts, false);
    if (!walk.ok())
        return makeError(walk.link ? walk.why() : QStringLiteral("Could not read “%1”: %2").arg(shown(full), walk.why()));
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::openat(walk.dir.get(), QFile::encodeName(name).constData(),
                            O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (fd < 0) {
        // With O_NOFOLLOW a link at the last name fails with ELOOP. Links further up were already
        // caught by the walk.
        if (errno == ELOOP)
            return makeError(linkText(full));
        return makeError(QStringLiteral("Could not read “%1”: %2").arg(shown(full), reason(errno)));
    }
    return RegularFile::adopt(fd, QStringLiteral("“%1”").arg(shown(full)), maxBytes);
}

// The path is resolved once, in openFile; reading then goes through the open file, so a rename in
// between does not change which file is read. The same limit applies to both steps.
Expected<QByteArray> PlainFolder::readFile(const QString &path, qint64 maxBytes) const
{
    Expected<std::unique_ptr<QFile>> file = openFile(path, maxBytes);
    if (!file)
        return makeError(file.error());
    return RegularFile::readAll(**file, QStringLiteral("“%1”").arg(shown(filePath(path))), maxBytes);
}

// False for a folder, a FIFO, a link, anything behind a link, a path outside the root and a failed
// lookup alike. The answer holds only for the moment of the call.
bool PlainFolder::hasPlainFile(const QString &path) const
{
    std::optional<QStringList> parts = steps(path);
    if (!parts || parts->isEmpty())
        return false;
    const QString name = parts->takeLast();
    const Walk walk = openFolders(m_root, *parts, false);
    struct stat status {};
    return walk.ok() && ::fstatat(walk.dir.get(), QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0
           && S_ISREG(status.st_mode);
}

// Anything at the last name counts, including a link whose target is gone, because the entry
// itself is examined. The root is the exception: QFileInfo follows a link there.
bool PlainFolder::exists(const QString &path) const
{
    std::optional<QStringList> parts = steps(path);
    if (!parts)
        return false;
    if (parts->isEmpty())
        return QFileInfo::exists(m_root);
    const QString name = parts->takeLast();
    const Walk walk = openFolders(m_root, *parts, false);
    if (!walk.ok())
        return walk.link; // a link on the way: the read that follows says so
    struct stat status {};
    return ::fstatat(walk.dir.get(), QFile::encodeName(name).constData(), &status, AT_SYMLINK_NOFOLLOW) == 0;
}

// Names arrive as the raw bytes of the file system, in no particular order. The view points into
// the directory entry, so `visit` must copy a name it wants to keep. A result of false can come
// after some names were already visited.
bool PlainFolder::readEntryNames(const QString &path, const std::function<void(QByteArrayView name)> &visit) const
{
    const std::optional<QStringList> parts = steps(path);
    if (!parts)
        return false;
    Walk walk = openFolders(m_root, *parts, false);
    if (!walk.ok())
        return false;
    // On success the listing owns the descriptor. On failure `walk` still does and closes it on
    // return.
    DIR *listing = ::fdopendir(walk.dir.get());
    if (!listing)
        return false;
    walk.dir.release(); // closed with the listing
    for (;;) {
        // readdir returns null both at the end and on an error; only errno tells them apart. It is
        // cleared each round because `visit` may have left a value in it.
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry)
            break;
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0)
            visit(QByteArrayView(name, qsizetype(std::strlen(name))));
    }
    // Taken before closedir, which may change errno.
    const int error = errno;
    ::closedir(listing);
    return error == 0;
}

namespace {

// Folders nested deeper than this are not a tool's output; stopping keeps the
// descent within the open file limit.
constexpr int kMaxScanDepth = 64;

// The first link inside the folder open as `dir` (which this takes over).
Expected<void> expectNoLinksInside(int dir, const QString &path, int depth)
{
    // From here the listing owns `dir`. The number stays valid for fstatat and openat until
    // closedir, so the entries are looked up in this very folder even if its path changes
    // meanwhile.
    DIR *listing = ::fdopendir(dir);
    if (!listing) {
        ::close(dir);
        return makeError(QStringLiteral("Could not list “%1”: %2").arg(shown(path), reason(errno)));
    }
    Expected<void> result;
    // The first error ends the loop at each level of the descent, so one link is reported and the
    // listings are still closed on the way out.
    while (result) {
        errno = 0;
        const dirent *entry = ::readdir(listing);
        if (!entry) {
            if (errno != 0)
                result = makeError(QStringLiteral("Could not list “%1”: %2").arg(shown(path), reason(errno)));
            break;
        }
        const char *name = entry->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        const QString child = path + QLatin1Char('/') + QFile::decodeName(name);
        struct stat status {};
        if (::fstatat(dir, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue; // gone meanwhile
        if (S_ISLNK(status.st_mode)) {
            result = makeError(linkText(child));
        } else if (S_ISDIR(status.st_mode)) {
            // The starting folder has depth 0. A folder at depth 64 is still listed, but a
            // subfolder in it is an error, so the scan holds at most 65 folders open at once.
            if (depth >= kMaxScanDepth) {
                result = makeError(QStringLiteral("“%1” nests folders too deeply.").arg(shown(path)));
                break;
            }
            // O_NOFOLLOW is needed although the entry was just seen to be a folder: if a link
            // takes its place in between, the open fails and the scan reports an error.
            const int inner = ::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner < 0)
                result = makeError(QStringLiteral("Could not list “%1”: %2").arg(shown(child), reason(errno)));
            else
                result = expectNoLinksInside(inner, child, depth + 1);
        }
    }
    ::closedir(listing);
    return result;
}

} // namespace

// Links on the way to `path` are reported as well as those inside it. The scan stops at the first
// one found.
Expected<void> PlainFolder::expectNoLinks(const QString &path) const
{
    const std::optional<QStringList> parts = steps(path);
    if (!parts)
        return makeError(outsideText(path, m_root));
    Walk walk = openFolders(m_root, *parts, false);
    if (walk.link)
        return makeError(walk.why());
    // Nothing there, or no folder: nothing inside to hold a link.
    if (!walk.ok())
        return {};
    // release() gives the descriptor to the scan, which closes it in every case; keeping it in
    // `walk` too would close it twice.
    return expectNoLinksInside(walk.dir.release(), filePath(path), 0);
}

// Folders that already exist are accepted, so repeated calls succeed. An empty path makes just the
// root. The error names the folder where the walk stopped, not the whole path asked for.
Expected<void> PlainFolder::makeFolders(const QString &path) const
{
    const std::optional<QStringList> parts = steps(path);
    if (!parts)
        return makeError(outsideText(path, m_root));
    const Walk walk = openFolders(m_root, *parts, true);
    if (!walk.ok())
        return makeError(walk.link ? walk.why()
                                   : QStringLiteral("Could not create the folder “%1”: %2").arg(shown(walk.stoppedAt), walk.why()));
    return {};
}

namespace {

// Writes through `fill` into a new file in the folder open as `dir`, then
// renames it over `name`.
Expected<void> writeInto(int dir, const QString &name, const QString &full, PlainFolder::Flush flush,
                         const std::function<QString(QFile &)> &fill)
{
    const QByteArray target = QFile::encodeName(name);
    struct stat existing {};
    // A link at the name counts as existing here but is not a regular file, so its permissions are
    // not carried over below.
    const bool exists = ::fstatat(dir, target.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return makeError(QStringLiteral("Could not write “%1”: it is a folder.").arg(shown(full)));

    QByteArray temporary;
    Descriptor fd;
    // O_EXCL makes sure the file is newly created and not one that already stood there. Only a
    // name already taken leads to another try; other errors end the loop at once. For a.txt and
    // the random number 35 the name is ".a.txt.z.tmp". It lies in the target's folder because a
    // rename cannot cross file systems.
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temporary = "." + target + "." + QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        fd = Descriptor(::openat(dir, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.get() < 0 && errno != EEXIST)
            break;
    }
    if (fd.get() < 0)
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(full), reason(errno)));
    // The message is built before this runs, so the unlinkat here cannot disturb the errno it
    // reports.
    const auto discard = [&](const QString &error) {
        ::unlinkat(dir, temporary.constData(), 0);
        return makeError(error);
    };
    // A replaced file keeps its permissions, as an editor's save would.
    if (exists && S_ISREG(existing.st_mode))
        ::fchmod(fd.get(), existing.st_mode & 07777);
    {
        // DontCloseHandle leaves the descriptor open when `file` goes out of scope, since fsync
        // and the checked close below still need it.
        QFile file;
        if (!file.open(fd.get(), QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
            return discard(QStringLiteral("Could not write “%1”: %2").arg(shown(full), file.errorString()));
        if (const QString error = fill(file); !error.isEmpty())
            return discard(error);
        // The last buffered bytes reach the file only here; a full disk shows now.
        if (!file.flush())
            return discard(QStringLiteral("Could not write “%1”: %2").arg(shown(full), file.errorString()));
    }
    // This must follow the flush, which hands the last bytes to the system, and precede the
    // rename. Otherwise a crash could leave the final name on a file whose contents never reached
    // the disk.
    if (flush == PlainFolder::Flush::synced && ::fsync(fd.get()) != 0)
        return discard(QStringLiteral("Could not write “%1”: %2").arg(shown(full), reason(errno)));
    // Some file systems report a failed write only on close, so the result is checked while the
    // old file is still in place. release() keeps the destructor from closing the number a second
    // time.
    if (::close(fd.release()) != 0)
        return discard(QStringLiteral("Could not write “%1”: %2").arg(shown(full), reason(errno)));
    // rename replaces a link at the name itself; it never writes where one points.
    if (::renameat(dir, temporary.constData(), dir, target.constData()) != 0)
        return discard(QStringLiteral("Could not write “%1”: %2").arg(shown(full), reason(errno)));
    return {};
}

// writeInto for a path beneath the folder.
Expected<void> writeBeneath(const PlainFolder &root, const QString &path, PlainFolder::Flush flush,
                            const std::function<QString(QFile &, const QString &full)> &fill)
{
    // The folders on the way must already exist, since the walk creates none; makeFolders does
    // that. The root itself is refused as a target.
    std::optional<QStringList> parts = root.steps(path);
    if (!parts || parts->isEmpty())
        return makeError(outsideText(path, root.path()));
    const QString name = parts->takeLast();
    const QString full = root.filePath(path);
    const Walk walk = openFolders(root.path(), *parts, false);
    if (!walk.ok())
        return makeError(QStringLiteral("Could not write “%1”: %2").arg(shown(full), walk.why()));
    // `walk` stays alive until writeInto returns, which keeps the folder's descriptor open for the
    // creation, the rename and any removal.
    return writeInto(walk.dir.get(), name, full, flush, [&](QFile &file) { return fill(file, full); });
}

} // namespace

Expected<void> PlainFolder::writeFile(const QString &path, const QByteArray &bytes, Flush flush) const
{
    // The callback returns an empty text for success. Any other text becomes the error, and the
    // temporary file is removed while an existing target stays untouched.
    return writeBeneath(*this, path, flush, [&](QFile &file, const QString &full) {
        if (file.write(bytes) != bytes.size())
            return QStringLiteral("Could not write “%1”: %2").arg(shown(full), file.errorString());
        return QString();
    });
}

Expected<void> PlainFolder::writeFile(const QString &path, QIODevice &source, Flush flush) const
{
    return writeBeneath(*this, path, flush, [&](QFile &file, const QString &full) {
        // Copies in pieces of 65536 bytes, so memory use does not grow with the source. Reading
        // starts at the source's current position, and the device must already be open.
        char buffer[1 << 16];
        for (;;) {
            const qint64 count = source.read(buffer, sizeof buffer);
            if (count < 0)
                return QStringLiteral("Could not read the source of “%1”: %2").arg(shown(full), source.errorString());
            // A read of no bytes ends the copy; a source with nothing left to give therefore
            // produces an empty file.
            if (count == 0)
                return QString();
            if (file.write(buffer, count) != count)
                return QStringLiteral("Could not write “%1”: %2").arg(shown(full), file.errorString());
        }
    });
}

} // namespace quorvel
