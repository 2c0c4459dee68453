#pragma once

#include "datasettools/ToolProgress.h"
#include "recognition/types/Rect.h"

#include <QStringList>

#include <vector>

namespace quorvel {

// Batch tools of the Annotator that give every manifest of the folder the board
// set-up of the manifest being edited: its board card boxes, its pot box. A
// preview reads and counts everything and writes nothing; a run rewrites every
// manifest it can read, keeping the keys it does not know.
namespace BoardRegionsCopy {

// "Preview: manifests scanned=…, boards to apply=…" or "Done: updated=…/…, boards applied=…".
QString copyBoardRects(const QStringList &manifests, const std::vector<Rect> &source, bool preview,
                       ToolProgress &progress);
// "Preview: manifests scanned=…, pot applied=…" or "Done: updated=…/…, pot applied=…".
QString copyPotRect(const QStringList &manifests, const Rect &source, bool preview, ToolProgress &progress);

} // namespace BoardRegionsCopy

} // namespace quorvel
