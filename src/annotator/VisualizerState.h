#pragma once

#include "annotator/EditLayer.h"
#include "annotator/HashIndex.h"
#include "recognition/types/DatasetManifest.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// Everything the Annotator screen knows, from the chosen dataset folder and the
// manifest being edited to the selection, the status line and the batch tools'
// options. Nothing of it outlives the screen: the folder is chosen again after
// each start. Only VisualizerViewModel changes it, on the GUI thread.
//
// Selection indexes are positions in the selected player's token or card lists,
// or in the board lists; a load does not reset them, so every reader checks an
// index against the current lists before using it.
struct VisualizerState {
    // ---- dataset and manifest ----
    std::optional<QString> datasetFolder;
    QStringList manifests; // the folder's manifest files, absolute, in file-name order
    std::optional<QString> selectedManifest;
    // Present only after a successful load; edited in place until saved.
    std::optional<DatasetManifest> manifest;
    // The player being edited: a player's `index` field (from 1), not a list position.
    qint64 selectedPlayerIndex = 1;
    std::optional<QImage> playerImage;
    std::optional<QImage> boardImage;

    // ---- editing ----
    bool editMode = true;
    EditLayer activeLayer = EditLayer::cards;
    std::optional<int> selectedCardIdx;
    std::optional<int> selectedTokenIdx;
    std::optional<int> selectedBoardIdx;
    bool selectedPot = false;
    QString status = QStringLiteral("\u2014");
    // True only between the first edit after a load or save and the next load or save.
    bool isDirty = false;
    bool showStatusPopover = false;

    // ---- batch tools ----
    bool batchCopyTokens = true;
    bool batchCopyCards = true;
    double batchIoUThreshold = 0.25;
    double batchCenterMaxDist = 0.12;
    QString batchStatus;
    bool boardBatchCopy = true;
    bool potBatchCopy = true;
    QString boardBatchStatus;
    QString potBatchStatus;
    HashIndex hashIndex;
    std::optional<QString> hashIndexBuiltForFolder;
    bool playerLabelsByHash = true;
    bool playerLabelsOverwrite = false;
    QString playerLabelsStatus;
    bool boardLabelsByHash = true;
    bool boardLabelsOverwrite = false;
    QString boardLabelsStatus;
    bool copyValuesOverwrite = false;
    QString copyValuesStatus;
    bool showCopyValuesInfo = false;
    bool showApplyPlayerInfo = false;
    bool showBoardPotInfo = false;
    bool showLabelsPlayersInfo = false;
    bool showLabelsBoardInfo = false;

    // ---- layout constants of the batch tool sections (points) ----
    static constexpr double paramColumnWidth = 280;
    static constexpr double actionColumnWidth = 120;
    static constexpr double runSide = 52;
};

} // namespace quorvel
