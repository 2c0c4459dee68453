#pragma once

#include "datasettools/CreateMLAnnotationFile.h"
#include "datasettools/ToolProgress.h"
#include "recognition/types/DatasetManifest.h"

#include <QSizeF>
#include <QStringList>

#include <optional>

namespace quorvel {

// The Converter's object-detection export: every listed manifest of a dataset
// folder becomes entries of three Create ML annotation files in the folder's
// "annotations" sub-folder: "cards.json" (the players' card boxes, label
// "card"), "player_zones.json" (name, stack, bet, c1, c2) and "board_cards.json"
// (board1, board2, … and pot). Boxes are turned from fractions of the picture
// into pixels of the PNG beside the manifest.
namespace DetectionExport {

struct Options {
    QString datasetFolder;
    QStringList manifests; // as listed when the folder was chosen
    bool includePlayerZones = true;
    bool includeBoardCards = true;
};

// "Done: cards=… | player_zones=… | board_cards=…", or "Failed: " and the reason.
QString run(const Options &options, ToolProgress &progress);

// The pixel size of a picture file, read from its header without decoding it;
// none for anything but a readable regular picture file within the size caps.
std::optional<QSizeF> imagePixelSize(const QString &path);

// One box in pixels of an image of `size`: centre and size of the rectangle
// (a negative width or height counts by its absolute value); nothing rounded or
// clamped. None when the result is not finite (a box beyond any picture).
std::optional<CreateMLAnnotationFile::Annotation> box(const QString &label, const Rect &rect, const QSizeF &size);

// The manifest's players whose picture exists, each with its zone boxes.
std::vector<CreateMLAnnotationFile::Entry> playerZoneEntries(const QString &datasetFolder, const QString &manifestPath,
                                                             const DatasetManifest &manifest);
// The manifest's board entry, when its picture exists and it has a box.
std::vector<CreateMLAnnotationFile::Entry> boardCardEntries(const QString &datasetFolder, const QString &manifestPath,
                                                            const DatasetManifest &manifest);

} // namespace DetectionExport

} // namespace quorvel
