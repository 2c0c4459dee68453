/*
 * Keeps a small file on disk for as long as a model load runs, so that a later process can tell a
 * load that was cut off from one that ended. begin writes the marker and hands back a Guard, whose
 * release takes it away again; lastLoadFailed reads the marker it finds and asks the system
 * whether the process named in it still lives. All of them reach the file through markerFile,
 * which gives the same name for the same path text.
 */
#include "services/models/ModelLoadMarker.h"

#include "common/AtomicFile.h"
#include "common/FileTree.h"
#include "common/RegularFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <limits>
#include <utility>
#include <unistd.h>

namespace quorvel {

namespace {

// A marker holds a process number and a path.
constexpr qint64 kMaxMarkerBytes = 64 * 1024;

// The number comes first because digits hold no newline: lastLoadFailed splits at the first one,
// so a path with newlines of its own still comes back whole.
QByteArray markerContent(const QString &path)
{
    return QByteArray::number(qint64(::getpid())) + '\n' + path.toUtf8();
}

bool isRunning(qint64 pid)
{
    // kill() takes zero and negative numbers as process groups, and a number too large for pid_t
    // would be narrowed to another process.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only tests for the process; EPERM means it exists but belongs
    // to another user.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

ModelLoadMarker::Guard::Guard(QString file, QByteArray content)
    : m_file(std::move(file)), m_content(std::move(content))
{
}

ModelLoadMarker::Guard::~Guard() { release(); }

// The source is left with an empty file name, so its destructor removes nothing.
ModelLoadMarker::Guard::Guard(Guard &&other) noexcept
    : m_file(std::exchange(other.m_file, QString())), m_content(std::move(other.m_content))
{
}

ModelLoadMarker::Guard &ModelLoadMarker::Guard::operator=(Guard &&other) noexcept
{
    if (this != &other) {
        // The marker held so far has to go first, since the next line overwrites the only record
        // of its name.
        release();
        m_file = std::exchange(other.m_file, QString());
        m_content = std::move(other.m_content);
    }
    return *this;
}

void ModelLoadMarker::Guard::release()
{
    if (m_file.isEmpty())
        return;
    // Another load of the same path may have put its own marker there meanwhile.
    const Expected<QByteArray> current = RegularFile::read(m_file, kMaxMarkerBytes, RegularFile::Links::refuse);
    if (current && *current == m_content)
        FileTree::remove(m_file);
    m_file.clear();
}

ModelLoadMarker::ModelLoadMarker(QString folder) : m_folder(std::move(folder)) {}

QString ModelLoadMarker::markerFile(const QString &path) const
{
    if (m_folder.isEmpty())
        return QString();
    // Hashing turns a path of any length, slashes included, into 16 hex digits. Two paths could
    // share them, which is why lastLoadFailed also compares the full path in the content.
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(m_folder).filePath(QStringLiteral(".loading-") + QString::fromLatin1(digest));
}

bool ModelLoadMarker::lastLoadFailed(const QString &path) const
{
    const QString file = markerFile(path);
    if (file.isEmpty())
        return false;
    const Expected<QByteArray> content = RegularFile::read(file, kMaxMarkerBytes, RegularFile::Links::refuse);
    if (!content)
        return false;
    const qsizetype newline = content->indexOf('\n');
    if (newline < 0 || QString::fromUtf8(content->mid(newline + 1)) != path)
        return false;
    bool ok = false;
    const qint64 pid = content->left(newline).toLongLong(&ok);
    if (!ok)
        return false;
    // A marker with this process's own number is a load still in progress here, not a failed one.
    return pid != qint64(::getpid()) && !isRunning(pid);
}

ModelLoadMarker::Guard ModelLoadMarker::begin(const QString &path) const
{
    const QString file = markerFile(path);
    if (file.isEmpty())
        return Guard();
    const QByteArray content = markerContent(path);
    // Without a marker the load still runs; it is only not protected.
    if (!AtomicFile::write(file, content))
        return Guard();
    return Guard(file, content);
}

void ModelLoadMarker::clear(const QString &path) const
{
    const QString file = markerFile(path);
    if (!file.isEmpty())
        FileTree::remove(file);
}

} // namespace quorvel
