#include "datasettools/combiner/ClassifierMerge.h"

#include "annotator/files/ManifestFolder.h"
#include "common/PlainFolder.h"
#include "datasettools/DatasetFiles.h"
#include "datasettools/StagedFolder.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <limits>
#include <optional>
#include <set>

namespace quorvel::ClassifierMerge {

namespace {

const QString kTraining = QStringLiteral("Training");
const QString kValidation = QStringLiteral("Validation");

struct RunState {
    QSet<QString> seenDigests;
    // What went into Training: a Validation file with such content is left
    // out even without de-duplication, so no picture is in both splits.
    QSet<QString> trainingDigests;
    std::set<QString> classes;
    int copied = 0;
    int skippedDuplicates = 0;
    std::optional<QString> validationFolder;
};

// The entries of a folder in name order, hidden ones left out; none when the
// folder cannot be listed.
std::optional<QStringList> listSorted(const QString &folder, QDir::Filters filters)
{
    QDir dir(folder);
    if (!dir.exists() || !QFileInfo(folder).isReadable())
        return std::nullopt;
    QStringList names = dir.entryList(filters | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    std::sort(names.begin(), names.end(), ManifestFolder::fileNameLess);
    return names;
}

// The whole file streamed through SHA-256; none when it cannot be read.
std::optional<QString> contentDigest(const PlainFolder &folder, const QString &path)
{
    Expected<std::unique_ptr<QFile>> file = folder.openFile(path, std::numeric_limits<qint64>::max());
    if (!file)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(file->get()))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// Where an input keeps a split: the input itself when it is named after the
// split (any letter case), else its folder of that name.
QString splitFolderOf(const QString &input, const QString &split)
{
    return QFileInfo(QDir::cleanPath(input)).fileName().toLower() == split.toLower() ? input
                                                                                      : QDir(input).filePath(split);
}

// Whether any input holds a split with a class folder in it: what the merge
// needs to have anything to merge.
bool holdsClassifierDataset(const QStringList &inputs)
{
    for (const QString &input : inputs) {
        for (const QString &split : {kTraining, kValidation}) {
            const QString folder = splitFolderOf(input, split);
            if (!DatasetFiles::isPlainFolder(folder))
                continue;
            const std::optional<QStringList> classes = listSorted(folder, QDir::Dirs);
            if (!classes || !classes->isEmpty())
                return true; // one that cannot be listed stops the merge, by name
        }
    }
    return false;
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? QString() : name.mid(dot + 1);
}

Expected<void> mergeSplit(const QString &split, const QStringList &inputs, const PlainFolder &output, bool deduplicate,
                          RunState &state, ToolProgress &progress)
{
    for (int position = 0; position < inputs.size(); ++position) {
        const QString &input = inputs[position];
        // Inputs chosen twice share the number of the first.
        const int n = int(inputs.indexOf(input)) + 1;
        const QString splitFolder = splitFolderOf(input, split);
        if (!DatasetFiles::exists(splitFolder))
            continue;
        if (!DatasetFiles::isPlainFolder(splitFolder))
            return makeError(QStringLiteral("“%1” is not a folder.").arg(splitFolder));
        const std::optional<QStringList> classes = listSorted(splitFolder, QDir::Dirs);
        if (!classes)
            return makeError(QStringLiteral("Could not list “%1”.").arg(splitFolder));
        if (classes->isEmpty())
            continue;
        const PlainFolder from(splitFolder);

        QString destination = kTraining;
        if (split == kValidation) {
            if (!state.validationFolder) {
                if (Expected<void> made = output.makeFolders(kValidation); !made)
                    return made;
                state.validationFolder = kValidation;
            }
            destination = *state.validationFolder;
        }

        for (const QString &label : *classes) {
            state.classes.insert(label);
            const QString classFolder = QDir(splitFolder).filePath(label);
            const QString target = QDir(destination).filePath(label);
            if (Expected<void> made = output.makeFolders(target); !made)
                return made;
            const std::optional<QStringList> files = listSorted(classFolder, QDir::Files);
            if (!files)
                return makeError(QStringLiteral("Could not list “%1”.").arg(classFolder));
            int j = 0;
            for (const QString &name : *files) {
                if (!isImageFileName(name))
                    continue;
                const int index = j++;
                if (progress.stopRequested())
                    return makeError(QStringLiteral("stopped"));
                const QString source = QDir(label).filePath(name);
                if (!from.hasPlainFile(source))
                    continue;
                // A file that cannot be read is copied without the checks.
                if (const std::optional<QString> digest = contentDigest(from, source)) {
                    if ((deduplicate && state.seenDigests.contains(*digest)) ||
                        (split == kValidation && state.trainingDigests.contains(*digest))) {
                        ++state.skippedDuplicates;
                        continue;
                    }
                    state.seenDigests.insert(*digest);
                    if (split == kTraining)
                        state.trainingDigests.insert(*digest);
                }
                QString newName = name;
                for (int k = 1; output.exists(QDir(target).filePath(newName)); ++k)
                    newName = QStringLiteral("%1_d%2_%3_%4.%5")
                                  .arg(label, QString::number(n), QString::number(index), QString::number(k),
                                       extensionOf(name));
                if (Expected<void> copied = DatasetFiles::copyPlainFile(from, source, output, QDir(target).filePath(newName),
                                                                        DatasetFiles::Flush::unsynced);
                    !copied)
                    return copied;
                ++state.copied;
                progress.report(state.copied, 0);
            }
        }
    }
    return {};
}

} // namespace

bool isImageFileName(const QString &name)
{
    static const QSet<QString> extensions{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                          QStringLiteral("heic"), QStringLiteral("tif"), QStringLiteral("tiff"),
                                          QStringLiteral("bmp"),  QStringLiteral("gif")};
    return extensions.contains(extensionOf(name).toLower());
}

Expected<QString> run(const QStringList &inputs, const QString &output, bool deduplicate, ToolProgress &progress)
{
    // Detection folders, or the wrong folders picked: say so rather than
    // leave an empty dataset behind.
    if (!holdsClassifierDataset(inputs))
        return makeError(QStringLiteral("The inputs hold no card-classifier dataset: neither has a “Training” or "
                                        "“Validation” folder with a folder per card label in it. Nothing was written."));
    // Built beside the result and moved there whole: never merged into an
    // earlier result, and a failed merge leaves nothing behind.
    Expected<StagedFolder> staged = StagedFolder::beside(output, DatasetFiles::folderName(output));
    if (!staged)
        return makeError(staged.error());
    const PlainFolder build(staged->path());
    if (Expected<void> made = build.makeFolders(kTraining); !made)
        return makeError(made.error());
    RunState state;
    for (const QString &split : {kTraining, kValidation}) {
        if (Expected<void> merged = mergeSplit(split, inputs, build, deduplicate, state, progress); !merged)
            return makeError(merged.error());
    }
    if (Expected<void> published = staged->publish(); !published)
        return makeError(published.error());
    return QStringLiteral("Done: copied=%1, skippedDup=%2, classes=[%3] -> %4 (%5)")
        .arg(QString::number(state.copied), QString::number(state.skippedDuplicates),
             QStringList(state.classes.begin(), state.classes.end()).join(QStringLiteral(", ")),
             DatasetFiles::folderName(output),
             state.validationFolder ? QStringLiteral("Training + Validation") : QStringLiteral("Training"));
}

} // namespace quorvel::ClassifierMerge
