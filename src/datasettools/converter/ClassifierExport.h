#pragma once

#include "datasettools/ToolProgress.h"
#include "recognition/types/Rect.h"

#include <QImage>
#include <QRect>
#include <QStringList>

namespace quorvel {

// The Converter's card-classifier export: every labelled card of the listed
// manifests (board cards first, then each player's) becomes a PNG crop in
// <dataset>/<output>/Training/<label>/ or Validation/<label>/, taken from the
// crop file the manifest names or cut anew from the region picture. Cards with
// an invalid label, without a picture, too small or already seen are counted
// and skipped.
//
// The output is a new dataset every time: an output folder that already holds
// anything is refused, and the new one is built beside it and moved into
// place when complete. Crops are written with whole bytes per pixel, so the
// same folder exported again gives the same bytes, names and splits.
namespace ClassifierExport {

struct Options {
    QString datasetFolder;
    QStringList manifests; // as listed when the folder was chosen
    bool useSavedCrops = true;
    bool rebuildIfMissing = true;
    qint64 minCropWidth = 16;
    qint64 minCropHeight = 16;
    bool deduplicateByHash = true;
    double trainRatio = 0.8;
    qint64 splitSeed = 42;
    QString outputFolderName = QStringLiteral("CardsDataset");
    bool onlyTrain = false;
};

// The three summary lines ("Done: …", "Skipped: …", "Output: …"), or "Failed: "
// and the reason.
QString run(const Options &options, ToolProgress &progress);

// "Training" or "Validation" for a card key: a keyed SHA-256 of the key and the
// seed picks one of 10,000 buckets, and the first trainRatio of them train. The
// same key and seed always land in the same split, in every run, so a rerun
// never puts one crop in both.
QString splitForHash(const QString &key, qint64 seed, double trainRatio);

// The pixel rectangle of a normalised card rectangle on an image of `size`:
// widened to whole pixels and clipped to the image; empty when nothing is left
// (or the rectangle is not finite).
QRect cropRect(const Rect &rect, const QSize &size);

// Whether a typed output folder name is one folder name: not empty, not "." or
// "..", without "/" or NUL.
bool isFolderName(const QString &name);

} // namespace ClassifierExport

} // namespace quorvel
