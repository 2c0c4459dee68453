#pragma once

#include "annotator/HashIndex.h"
#include "datasettools/ToolProgress.h"

#include <QStringList>

namespace quorvel {

// "Fill Labels by Hash": every card whose crop hash carries exactly one valid
// label in the folder's index takes that label. Hashes with two or more labels
// (conflicts) or none (invalid) are counted and left alone, as are filled cards
// unless `overwrite` is on. Only manifests that changed are written.
namespace LabelsByHashFill {

enum class Cards { player, board };

// "Preview: scanned=…, eligible=…, conflicts=…, invalid=…, filledSkipped=…" or
// "Done: scanned=…, applied=…, updated files=…, conflicts=…, invalid=…, filledSkipped=…".
QString run(Cards cards, const QStringList &manifests, const HashIndex &index, bool overwrite, bool preview,
            ToolProgress &progress);

} // namespace LabelsByHashFill

} // namespace quorvel
