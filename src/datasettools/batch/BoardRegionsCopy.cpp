/*
 * Gives every readable manifest the same board card boxes or the same pot box. Both public
 * functions pass a small change to rewriteAll(), which applies it to each document in memory,
 * writes the document back unless previewing, and returns the counts that the status text is made
 * from.
 */
#include "datasettools/batch/BoardRegionsCopy.h"

#include "datasettools/batch/ManifestBatch.h"

namespace quorvel::BoardRegionsCopy {

namespace {

struct Counts {
    int scanned = 0;
    int updated = 0;
};

// Reads each manifest, changes it and, unless previewing, writes it back.
template <class Change>
Counts rewriteAll(const QStringList &manifests, bool preview, ToolProgress &progress, Change change)
{
    Counts counts;
    ManifestBatch::forEachReadable(manifests, progress, [&](const QString &path, ManifestDocument &document) {
        // Counted before the write, so the two numbers differ when a write fails: nine manifests
        // read and one write failed gives "updated=8/9, boards applied=9".
        ++counts.scanned;
        change(document.manifest);
        if (!preview && document.write(path))
            ++counts.updated;
    });
    return counts;
}

} // namespace

QString copyBoardRects(const QStringList &manifests, const std::vector<Rect> &source, bool preview,
                       ToolProgress &progress)
{
    const Counts counts = rewriteAll(manifests, preview, progress,
                                     [&](DatasetManifest &manifest) { manifest.table.boardCardsRects = source; });
    // One arg() fills both places marked %1, as each manifest scanned is one that would receive
    // the boxes.
    if (preview)
        return QStringLiteral("Preview: manifests scanned=%1, boards to apply=%1").arg(counts.scanned);
    return QStringLiteral("Done: updated=%1/%2, boards applied=%2").arg(counts.updated).arg(counts.scanned);
}

QString copyPotRect(const QStringList &manifests, const Rect &source, bool preview, ToolProgress &progress)
{
    const Counts counts = rewriteAll(manifests, preview, progress,
                                     [&](DatasetManifest &manifest) { manifest.table.potRect = source; });
    if (preview)
        return QStringLiteral("Preview: manifests scanned=%1, pot applied=%1").arg(counts.scanned);
    return QStringLiteral("Done: updated=%1/%2, pot applied=%2").arg(counts.updated).arg(counts.scanned);
}

} // namespace quorvel::BoardRegionsCopy
