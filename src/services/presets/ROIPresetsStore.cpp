/*
 * Stores region presets as one JSON file each in a single folder and reads them back by name, by
 * listed file or all together. presetFilePath turns a name into a path and refuses those that
 * would not give a plain file there; save and load both go through it. Reading ends in readFile,
 * which notes the file a preset came from, so that reload can find the same file later. The store
 * caches nothing: each call works out the folder and goes to the disk.
 */
#include "services/presets/ROIPresetsStore.h"

#include "common/AtomicFile.h"
#include "common/RegularFile.h"
#include "services/system/ServicesPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quorvel {

namespace {

const QString kExtension = QStringLiteral(".json");
// Longest file name most Linux file systems accept, in bytes.
constexpr qsizetype kMaxFileNameBytes = 255;

// Names compare by the code points of their composed forms, case-sensitively
// (so "Alpha" sorts before "alpha"); QString's own order is by UTF-16 units,
// which puts characters beyond the BMP before U+E000…U+FFFF.
QList<uint> sortKey(const QString &name) { return name.normalized(QString::NormalizationForm_C).toUcs4(); }

// The directory a path lies directly inside, compared in cleaned absolute form.
bool liesDirectlyInside(const QString &path, const QString &folder)
{
    // Works on the text of the paths and resolves no links: "/p/../x.json" becomes "/x.json",
    // whose parent "/" is not "/p".
    const QString parent = QFileInfo(QDir::cleanPath(path)).absolutePath();
    return parent == QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

} // namespace

ROIPresetsStore &ROIPresetsStore::shared()
{
    // Deliberately leaked: it is used until the process ends, and it holds nothing
    // that needs tearing down.
    static ROIPresetsStore *store = new ROIPresetsStore();
    return *store;
}

ROIPresetsStore::ROIPresetsStore(QString folder) : m_folder(std::move(folder)) {}

QString ROIPresetsStore::presetsDirectory() const
{
    if (m_folder.isEmpty())
        return ServicesPaths::dataFolder(QString::fromLatin1(kFolderName));
    // A failure shows later as an empty listing or a save error naming the file.
    QDir().mkpath(m_folder);
    return m_folder;
}

std::vector<ROIProfile> ROIPresetsStore::loadAll() const
{
    std::vector<ROIProfile> presets;
    const QString folder = presetsDirectory();
    if (folder.isEmpty())
        return presets;
    const QDir dir(folder);
    if (!dir.exists())
        return presets;
    // Hidden also lists files starting with a dot. presetFilePath accepts no such name, but a file
    // put there by other means still shows up.
    const QFileInfoList entries =
        dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        const QString fileName = entry.fileName();
        // The comparison is case-sensitive, so "A.JSON" is passed over, and so is a file called
        // just ".json", which has no name before the extension.
        if (!fileName.endsWith(kExtension) || fileName.size() == kExtension.size())
            continue;
        Expected<ROIProfile> preset = readFile(entry.filePath());
        // A file that cannot be read or decoded is left out, so that one damaged preset does not
        // hide the others.
        if (!preset)
            continue;
        presets.push_back(std::move(*preset));
    }
    // The keys are built once per preset and the sort moves only indices. For the names "b", "a",
    // "C" the order goes from 0, 1, 2 to 2, 1, 0, since "C" is 67, "a" 97 and "b" 98.
    std::vector<QList<uint>> keys;
    std::vector<std::size_t> order(presets.size());
    keys.reserve(presets.size());
    for (std::size_t i = 0; i < presets.size(); ++i) {
        keys.push_back(sortKey(presets[i].name));
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(keys[a].cbegin(), keys[a].cend(), keys[b].cbegin(), keys[b].cend());
    });
    std::vector<ROIProfile> sorted;
    sorted.reserve(presets.size());
    for (std::size_t i : order)
        sorted.push_back(std::move(presets[i]));
    return sorted;
}

Expected<QString> ROIPresetsStore::presetFilePath(const QString &name) const
{
    // Trimming serves this test only; a name with spaces around it is kept as it was typed.
    if (name.trimmed().isEmpty())
        return makeError(QStringLiteral("A preset needs a name."));
    if (name.startsWith(QLatin1Char('.')))
        return makeError(QStringLiteral("A preset name cannot start with \".\"."));
    // A slash would lead into another folder, and a NUL would end the path early in the system
    // calls.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return makeError(QStringLiteral("A preset name cannot contain \"/\", \"\\\" or a NUL character."));
    // The limit counts UTF-8 bytes with the extension, so 250 remain for the name: 125 two-byte
    // letters fit (250 + 5 = 255), 126 do not (257).
    const QString fileName = name + kExtension;
    if (fileName.toUtf8().size() > kMaxFileNameBytes)
        return makeError(QStringLiteral("The preset name is too long."));
    const QString folder = presetsDirectory();
    if (folder.isEmpty())
        return makeError(QStringLiteral("The presets folder \"%1\" could not be found or created.")
                             .arg(QString::fromLatin1(kFolderName)));
    const QString path = QDir(folder).filePath(fileName);
    // A last check on the finished path, which holds even if the rules on names above are changed.
    if (!liesDirectlyInside(path, folder))
        return makeError(QStringLiteral("The preset name \"%1\" does not give a file inside the presets folder.").arg(name));
    return path;
}

Expected<ROIProfile> ROIPresetsStore::save(const QString &name, const OCRROIConfig &config) const
{
    Expected<QString> path = presetFilePath(name);
    if (!path)
        return makeError(path.error());
    // Every save draws a new id, also when the name was used before. The file name is recorded so
    // that the returned preset can be passed to reload().
    ROIProfile preset{QUuid::createUuid(), name, config, QFileInfo(*path).fileName()};
    Expected<QByteArray> bytes = preset.encode();
    if (!bytes)
        return makeError(bytes.error());
    Expected<void> written = AtomicFile::write(*path, *bytes);
    if (!written)
        return makeError(QStringLiteral("Could not save the preset \"%1\": %2").arg(name, written.error()));
    return preset;
}

Expected<ROIProfile> ROIPresetsStore::load(const QString &name) const
{
    Expected<QString> path = presetFilePath(name);
    if (!path)
        return makeError(path.error());
    return readFile(*path);
}

Expected<ROIProfile> ROIPresetsStore::reload(const ROIProfile &listed) const
{
    // Presets from save() and readFile() carry their file name; one without it can only be looked
    // up by its name.
    if (listed.fileName.isEmpty())
        return load(listed.name);
    const QString folder = presetsDirectory();
    const QString &fileName = listed.fileName;
    // The file name is checked here by itself, because it need not be the preset's name plus
    // ".json". The rule against a leading dot is not applied, as loadAll lists such files too.
    if (folder.isEmpty() || fileName.contains(QLatin1Char('/')) || fileName == QLatin1String(".")
        || fileName == QLatin1String("..") || !liesDirectlyInside(QDir(folder).filePath(fileName), folder))
        return makeError(QStringLiteral("The preset \"%1\" does not name a file inside the presets folder.").arg(listed.name));
    return readFile(QDir(folder).filePath(fileName));
}

Expected<ROIProfile> ROIPresetsStore::readFile(const QString &path) const
{
    const QString fileName = QFileInfo(path).fileName();
    // A link could name any file on the machine; only the folder's own files count.
    Expected<QByteArray> bytes = RegularFile::read(path, kMaxFileSize, RegularFile::Links::refuse);
    if (!bytes)
        return makeError(QStringLiteral("Could not load the preset file %1: %2").arg(fileName, bytes.error()));
    Expected<ROIProfile> preset = ROIProfile::decode(*bytes);
    if (!preset)
        return makeError(QStringLiteral("Could not load the preset file %1: %2").arg(fileName, preset.error()));
    // The name inside a file may differ from the file's own. If "copy.json" holds a preset named
    // "Table 1", load("Table 1") looks for "Table 1.json", while reload() goes back to "copy.json"
    // through this field.
    preset->fileName = fileName;
    return preset;
}

} // namespace quorvel
