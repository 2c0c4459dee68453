#pragma once

#include "annotator/files/ManifestDocument.h"
#include "datasettools/ToolProgress.h"

#include <QStringList>

namespace quorvel::ManifestBatch {

// The loop every batch tool runs: each manifest of the list in order, read whole
// (unknown keys kept for a rewrite), with progress reported and a stop honoured.
// A manifest that cannot be read or decoded is skipped without a trace; the
// others go to `visit(path, document)`.
template <class Visit>
void forEachReadable(const QStringList &manifests, ToolProgress &progress, Visit visit)
{
    const int total = int(manifests.size());
    for (int i = 0; i < total; ++i) {
        if (progress.stopRequested())
            return;
        progress.report(i, total);
        Expected<ManifestDocument> document = ManifestDocument::read(manifests[i]);
        if (document)
            visit(manifests[i], *document);
    }
    progress.report(total, total);
}

} // namespace quorvel::ManifestBatch
