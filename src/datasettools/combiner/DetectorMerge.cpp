#include "datasettools/combiner/DetectorMerge.h"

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
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot + 1)};
}

} // namespace

std::optional<QString> locateAnnotationFile(const QString &root, const QString &fileName)
{
    const QDir folder(root);
    const QString parent = QFileInfo(QDir::cleanPath(root)).absolutePath();
    const QString candidates[] = {
        folder.filePath(QStringLiteral("annotations/") + fileName),
        folder.filePath(fileName),
        QDir(parent).filePath(QStringLiteral("annotations/") + fileName),
        QDir(parent).filePath(fileName),
        folder.filePath(QStringLiteral("images/") + fileName),
    };
    for (const QString &candidate : candidates) {
        if (DatasetFiles::exists(candidate))
            return candidate;
    }
    return std::nullopt;
}

Expected<QString> run(const QStringList &inputs, const QString &output, const QString &fileName, ToolProgress &progress)
{
    const QDir out(output);
    if (Expected<void> made = DatasetFiles::ensureFolder(out.filePath(QStringLiteral("annotations"))); !made)
        return makeError(made.error());

    QSet<QString> used;
    std::vector<CreateMLAnnotationFile::Entry> merged;
    int source = 0;
    int collisions = 0;
    const auto taken = [&](const QString &name) { return used.contains(name) || DatasetFiles::exists(out.filePath(name)); };

    for (int n = 1; n <= inputs.size(); ++n) {
        const QString &input = inputs[n - 1];
        const std::optional<QString> file = locateAnnotationFile(input, fileName);
        if (!file)
            continue;
        Expected<std::vector<CreateMLAnnotationFile::Entry>> entries = CreateMLAnnotationFile::read(*file);
        if (!entries)
            return makeError(entries.error());
        source += int(entries->size());
        int done = 0;
        for (CreateMLAnnotationFile::Entry &entry : *entries) {
            if (progress.stopRequested())
                return makeError(QStringLiteral("stopped"));
            progress.report(done++, int(entries->size()));
            const auto [base, ext] = splitExtension(entry.image);
            QString candidate = entry.image;
            if (taken(candidate)) {
                ++collisions;
                candidate = QStringLiteral("%1_d%2.%3").arg(base, QString::number(n), ext);
            }
            for (int k = 2; taken(candidate); ++k)
                candidate = QStringLiteral("%1_d%2_%3.%4").arg(base, QString::number(n), QString::number(k), ext);
            // Only a plain file of the input folder itself is taken: nothing
            // outside it is read, and nothing lands outside the result.
            const QString sourceImage = QDir(input).filePath(entry.image);
            if (!isBareFileName(entry.image) || !DatasetFiles::isPlainFile(sourceImage))
                continue;
            if (Expected<void> copied = DatasetFiles::copyPlainFile(sourceImage, out.filePath(candidate), DatasetFiles::Flush::unsynced); !copied)
                return makeError(copied.error());
            used.insert(candidate);
            entry.image = candidate;
            merged.push_back(std::move(entry));
        }
    }
    if (Expected<void> written =
            CreateMLAnnotationFile::write(out.filePath(QStringLiteral("annotations/") + fileName), merged);
        !written)
        return makeError(written.error());
    return QStringLiteral("Done: merged %1 entries (source=%2, collisions=%3). Output: %4")
        .arg(merged.size())
        .arg(source)
        .arg(collisions)
        .arg(DatasetFiles::folderName(output));
}

} // namespace quorvel::DetectorMerge
