#pragma once

#include "common/Expected.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace quorvel {

// A folder the user chose (a dataset, a result folder) and everything beneath
// it, reached without following a symbolic link. The folder itself is taken as
// chosen, links and all: it is the user's own pick. Below it every folder on
// the way and the file at the end are opened one step at a time from the
// descriptor of the folder before, never following a link (O_NOFOLLOW), so a
// link anywhere beneath the folder, or one swapped in meanwhile, is refused
// rather than followed out of it. A crafted dataset whose "annotations" folder
// links to another folder can then neither be written through nor read from.
//
// Paths are given either relative to the folder or as absolute paths inside it;
// one that leaves the folder ("..", another absolute path) is refused.
class PlainFolder {
public:
    // How a write ends: synced to the disk before it replaces the old file (for
    // files a user edits or a tool reads back, such as manifests and annotation
    // files), or only renamed into place, which still never shows a
    // half-written file but leaves flushing to the system: thousands of exported
    // crops would otherwise wait on a disk flush each.
    enum class Flush { synced, unsynced };

    explicit PlainFolder(QString root);

    // The text every refusal of a link gives: it names the link.
    static QString linkError(const QString &path);

    const QString &path() const { return m_root; }
    // The absolute path of a path beneath the folder, for messages and listings.
    QString filePath(const QString &relative) const;

    // The steps from the folder to the path, or none when the path leaves it.
    std::optional<QStringList> steps(const QString &path) const;

    // A regular file of at most `maxBytes`, opened for reading: never a link, a
    // FIFO, a device or a folder, and never through a linked folder.
    Expected<std::unique_ptr<QFile>> openFile(const QString &path, qint64 maxBytes) const;
    Expected<QByteArray> readFile(const QString &path, qint64 maxBytes) const;
    // Whether the path names a regular file reached without a link.
    bool hasPlainFile(const QString &path) const;
    // Hands the name of each entry of the folder at the path to `visit`, in the
    // order the system lists them ("." and ".." left out), as its bytes: a
    // large folder costs one pass over its names. Only the folder is read: no
    // entry is looked at or followed, so a link or a folder is handed over as
    // a file would be. False when the folder cannot be listed (to its end).
    bool readEntryNames(const QString &path, const std::function<void(QByteArrayView name)> &visit) const;
    // Whether anything is at the path: a file, a folder, a link (even a
    // dangling one), or a link on the way to it, which the caller's read then
    // refuses by name rather than taking what lies behind it for missing.
    bool exists(const QString &path) const;

    // Refuses an output folder that is a link, lies behind one, or holds one
    // anywhere inside: the error names the first link found. Nothing at the
    // path, or a file, holds no link (making or writing the folder says what
    // is wrong with it).
    Expected<void> expectNoLinks(const QString &path) const;

    // Creates the folder with its missing parents. A link on the way, or
    // something other than a folder, is an error that names it.
    Expected<void> makeFolders(const QString &path) const;

    // Writes the file atomically: a new file beside it in its folder (which
    // must exist, reached without a link), renamed over the name. A link at the
    // name is replaced by the file, never written through; a folder there is
    // an error. An existing file keeps its permissions.
    Expected<void> writeFile(const QString &path, const QByteArray &bytes, Flush flush = Flush::synced) const;
    // The same with what is left of `source`, streamed.
    Expected<void> writeFile(const QString &path, QIODevice &source, Flush flush = Flush::synced) const;

private:
    QString m_root;
};

} // namespace quorvel
