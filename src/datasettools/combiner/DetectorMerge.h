#pragma once

#include "common/Expected.h"
#include "datasettools/ToolProgress.h"

#include <QStringList>

#include <optional>

namespace quorvel {

// Merges Create ML object-detection datasets: the annotation file of each input
// (found near the input folder) and the images its entries name (in the input
// folder itself) are copied into the result folder, images flat with new names
// where names clash ("_d2", "_d2_2", …), the merged file in its "annotations"
// sub-folder.
namespace DetectorMerge {

// The annotation file of a dataset folder: the first that exists of
// root/annotations/<file>, root/<file>, parent/annotations/<file>,
// parent/<file> and root/images/<file>.
// Looks without following a link on the way, and the merge reads the file the
// same way.
std::optional<QString> locateAnnotationFile(const QString &root, const QString &fileName);

// "Done: merged N entries (source=S, collisions=C). Output: <result name>", or
// the error that stopped the merge.
Expected<QString> run(const QStringList &inputs, const QString &output, const QString &fileName, ToolProgress &progress);

} // namespace DetectorMerge

} // namespace quorvel
