/*
 * Joins the entries of several annotation files into one and copies the images they name beside
 * it. For each input, run() asks locate() for the annotation file, reads it, gives every entry a
 * name that is free in the result, copies the image under that name and keeps the renamed entry.
 * The names given out so far and the collected entries are shared by all inputs, so input order
 * decides who keeps a clashing name. The joined file is written last.
 */
#include "datasettools/combiner/DetectorMerge.h"

#include "common/PlainFolder.h"
#include "datasettools/CreateMLAnnotationFile.h"
#include "datasettools/DatasetFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace quorvel::DetectorMerge {

namespace {

// A name an entry may carry: one plain file name of the input folder.
bool isBareFileName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// "photo.png" → {"photo", "png"}; "photo" → {"photo", ""}.
std::pair<QString, QString> splitExtension(const QString &name)
{
    // Splits at the last dot, so "a.b.png" gives {"a.b", "png"}. A dot in first place is part of
    // the name: ".png" stays whole with no extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

// Where an annotation file lies: a path beneath a folder (the input or its
// parent), read without following a link on the way.
struct AnnotationFile {
    QString folder;
    QString relative;
};

std::optional<AnnotationFile> locate(const QString &root, const QString &fileName)
{
    // Without cleanPath a root with a trailing slash, such as "/data/set/", would give "/data/set"
    // as its own parent instead of "/data".
    const QString parent = QFileInfo(QDir::cleanPath(root)).absolutePath();
    const QString annotations = QStringLiteral("annotations/") + fileName;
    const AnnotationFile candidates[] = {
        {root, annotations},
        {root, fileName},
        {parent, annotations},
        {parent, fileName},
        {root, QStringLiteral("images/") + fileName},
    };
    // The order of the candidates is their priority, since the first hit ends the search.
    for (const AnnotationFile &candidate : candidates) {
        if (PlainFolder(candidate.folder).exists(candidate.relative))
            return candidate;
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> locateAnnotationFile(const QString &root, const QString &fileName)
{
    const std::optional<AnnotationFile> file = locate(root, fileName);
    if (!file)
        return std::nullopt;
    return PlainFolder(file->folder).filePath(file->relative);
}

Expected<QString> run(const QStringList &inputs, const QString &output, const QString &fileName, ToolProgress &progress)
{
    const PlainFolder result(output);
    if (Expected<void> made = result.makeFolders(QStringLiteral("annotations")); !made)
        return makeError(made.error());

    QSet<QString> used;
    std::vector<CreateMLAnnotationFile::Entry> merged;
    int source = 0;
    int collisions = 0;
    // A name is taken if this run gave it out or if something in the result folder already bears
    // it.
    const auto taken = [&](const QString &name) { return used.contains(name) || result.exists(name); };

    // Counted from 1 because n goes into the new names: a clash in the second input gives "_d2".
    // An input without an annotation file is passed over and adds nothing to the counts.
    for (int n = 1; n <= inputs.size(); ++n) {
        const QString &input = inputs[n - 1];
        const std::optional<AnnotationFile> file = locate(input, fileName);
        if (!file)
            continue;
        Expected<std::vector<CreateMLAnnotationFile::Entry>> entries =
            CreateMLAnnotationFile::read(PlainFolder(file->folder), file->relative);
        if (!entries)
            return makeError(entries.error());
        // Counts entries as read, before the image check below, so the reported source can be
        // higher than the number merged.
        source += int(entries->size());
        int done = 0;
        for (CreateMLAnnotationFile::Entry &entry : *entries) {
            if (progress.stopRequested())
                return makeError(QStringLiteral("stopped"));
            // The total is that of the current input, so progress starts again at 0 with the next
            // one.
            progress.report(done++, int(entries->size()));
            const auto [base, ext] = splitExtension(entry.image);
            QString candidate = entry.image;
            if (taken(candidate)) {
                ++collisions;
                // The arguments go in with one call, so a "%1" inside an image name is not taken
                // for a placeholder.
                candidate = QStringLiteral("%1_d%2.%3").arg(base, QString::number(n), ext);
            }
            // If "photo_d2.png" is taken too, this tries "photo_d2_2.png", then "photo_d2_3.png",
            // until a name is free.
            for (int k = 2; taken(candidate); ++k)
                candidate = QStringLiteral("%1_d%2_%3.%4").arg(base, QString::number(n), QString::number(k), ext);
            // Only a plain file of the input folder itself is taken: nothing
            // outside it is read, and nothing lands outside the result.
            const PlainFolder source(input);
            if (!isBareFileName(entry.image) || !source.hasPlainFile(entry.image))
                continue;
            if (Expected<void> copied =
                    DatasetFiles::copyPlainFile(source, entry.image, result, candidate, DatasetFiles::Flush::unsynced);
                !copied)
                return makeError(copied.error());
            // Recorded after the copy succeeded, and the entry is renamed with it, so the merged
            // file names the copy and not the original.
            used.insert(candidate);
            entry.image = candidate;
            merged.push_back(std::move(entry));
        }
    }
    // A stopped or failed run returns before this point and so writes no merged file.
    if (Expected<void> written = CreateMLAnnotationFile::write(result, QStringLiteral("annotations/") + fileName, merged);
        !written)
        return makeError(written.error());
    return QStringLiteral("Done: merged %1 entries (source=%2, collisions=%3). Output: %4")
        .arg(merged.size())
        .arg(source)
        .arg(collisions)
        .arg(DatasetFiles::folderName(output));
}

} // namespace quorvel::DetectorMerge
