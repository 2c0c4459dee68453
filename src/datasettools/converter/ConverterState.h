#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace quorvel {

// What the Converter tab knows: the chosen dataset folder and its manifests, the
// options of its two exports and their status lines. Nothing is stored: a new
// tab starts from these values.
struct ConverterState {
    std::optional<QString> datasetFolder;
    QStringList manifests;
    QString status = QStringLiteral("—");
    bool includePlayerZones = true;
    bool includeBoardCards = true;
    bool buildClassifierDataset = true;
    bool useSavedCrops = true;
    bool rebuildIfMissing = true;
    qint64 minCropWidth = 16;
    qint64 minCropHeight = 16;
    bool deduplicateByHash = true;
    double trainRatio = 0.8;
    qint64 splitSeed = 42;
    QString classifierStatus = QStringLiteral("—");
    QString classifierOutputFolderName = QStringLiteral("CardsDataset");
    bool onlyTrain = false;
};

} // namespace quorvel
