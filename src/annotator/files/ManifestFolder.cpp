#include "annotator/files/ManifestFolder.h"

#include "common/PlainFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringDecoder>

#include <algorithm>
#include <string_view>
#include <vector>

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

QByteArray fileNameSortKey(const QString &fileName)
{
    return fileName.normalized(QString::NormalizationForm_C).toUtf8();
}

namespace {

// The manifest names of one listing with their sort keys, held in one block of
// memory: a folder of 20,000 snapshots then costs a few allocations beside
// the paths it gives, not several a name.
class ListedManifestNames {
public:
    void add(QByteArrayView name)
    {
        if (std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; })) {
            // Plain ASCII is composed already and its own UTF-8: the name is its key.
            append(name, -1);
            return;
        }
        QStringDecoder utf8(QStringDecoder::Utf8);
        QString decoded = utf8(name);
        // A name that is no UTF-8 would be read as another one: left out, as
        // Qt's own listings do.
        if (utf8.hasError())
            return;
        const QByteArray key = fileNameSortKey(decoded);
        m_decoded << std::move(decoded);
        append(key, m_decoded.size() - 1);
    }

    // Absolute paths in the folder, in file-name order.
    QStringList sortedPaths(const QString &folder)
    {
        std::sort(m_entries.begin(), m_entries.end(), [this](const Entry &a, const Entry &b) { return before(a, b); });
        QString base = QDir(folder).absolutePath();
        if (!base.endsWith(QLatin1Char('/')))
            base += QLatin1Char('/');
        QStringList paths;
        paths.reserve(qsizetype(m_entries.size()));
        for (const Entry &entry : m_entries) {
            QString path;
            path.reserve(base.size() + entry.keySize);
            path += base;
            if (entry.decoded < 0)
                path += QLatin1StringView(m_keys.constData() + entry.keyStart, entry.keySize);
            else
                path += m_decoded.at(entry.decoded);
            paths << std::move(path);
        }
        return paths;
    }

private:
    struct Entry {
        qsizetype keyStart;
        qsizetype keySize;
        qsizetype decoded; // in m_decoded; -1 when the key is the name
        qsizetype position; // in the folder's own listing
    };

    void append(QByteArrayView key, qsizetype decoded)
    {
        m_entries.push_back({m_keys.size(), key.size(), decoded, qsizetype(m_entries.size())});
        m_keys.append(key);
    }

    std::string_view key(const Entry &entry) const
    {
        return std::string_view(m_keys.constData() + entry.keyStart, std::size_t(entry.keySize));
    }

    QString text(const Entry &entry) const
    {
        return entry.decoded < 0 ? QString::fromLatin1(key(entry).data(), entry.keySize) : m_decoded.at(entry.decoded);
    }

    // By key (its bytes compare as unsigned); names that compose alike keep
    // the order of Qt's name sort, which ran before the stable one when the
    // folder was listed through QDir (lower case, UTF-16), then the folder's
    // own order. Only such names are converted here, and they are rare.
    bool before(const Entry &a, const Entry &b) const
    {
        if (const int order = key(a).compare(key(b)); order != 0)
            return order < 0;
        const QString lowerA = text(a).toLower();
        const QString lowerB = text(b).toLower();
        if (lowerA != lowerB)
            return lowerA < lowerB;
        return a.position < b.position;
    }

    QByteArray m_keys;
    QStringList m_decoded;
    std::vector<Entry> m_entries;
};

} // namespace

QStringList listManifests(const QString &folder)
{
    // Every entry with a fitting name counts, hidden ones too, and none is
    // looked at: one that is no file fails to load, by name.
    ListedManifestNames names;
    const bool listed = PlainFolder(folder).readEntryNames(QString(), [&names](QByteArrayView name) {
        // isManifestFileName on the bytes: both of its tests are about ASCII.
        if (name.startsWith("manifest_") && name.endsWith(".json"))
            names.add(name);
    });
    if (!listed)
        return {};
    return names.sortedPaths(folder);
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
