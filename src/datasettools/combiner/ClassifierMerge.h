#pragma once

#include "common/Expected.h"
#include "datasettools/ToolProgress.h"

#include <QStringList>

namespace quorvel {

// Merges card-classifier folder datasets (Training/ and Validation/, one folder
// per label): each input's class folders are copied class by class into the
// result, Training of every input first, then Validation; a file whose content
// was already copied is skipped when de-duplicating, and a clashing name gets
// "<label>_d<n>_<j>_<k>.<ext>". Folders and files are taken in name order, so a
// merge gives the same names every run, and only plain files and folders count
// (links are not followed). A Validation file whose content went into Training
// is left out even without de-duplication: no picture is in both splits.
//
// The result is a new folder: one that already holds anything is refused, and
// the merge is built beside it and moved into place whole when complete. Inputs
// without a single class folder in either split (detection datasets, say) hold
// nothing to merge: that is an error, and nothing is written.
namespace ClassifierMerge {

// "Done: copied=…, skippedDup=…, classes=[…] -> <result name> (Training[ + Validation])",
// or the error that stopped the merge.
Expected<QString> run(const QStringList &inputs, const QString &output, bool deduplicate, ToolProgress &progress);

// Whether a file name has one of the picture extensions a class folder holds
// (png, jpg, jpeg, heic, tif, tiff, bmp, gif; any letter case).
bool isImageFileName(const QString &name);

} // namespace ClassifierMerge

} // namespace quorvel
