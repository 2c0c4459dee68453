// Dataset snapshots: the current preview frame saved as a training snapshot with
// the models and settings of the moment, and its outcome in the session log.

#include "session/PokerLogViewModel.h"

#include <QFileInfo>

namespace quorvel {

namespace {

DatasetManifest::Meta::Slot metaSlot(bool usesML, bool loaded, const ModelsManager::ModelInfo &info)
{
    DatasetManifest::Meta::Slot slot;
    slot.source = usesML && loaded ? QStringLiteral("ML") : QStringLiteral("Heuristic");
    // Named whether or not it was used: the snapshot still records what was loaded.
    slot.modelName = info.fileName;
    slot.modelVersion = info.version;
    slot.modelHash = info.hash;
    return slot;
}

} // namespace

DatasetManifest::Meta PokerLogViewModel::snapshotMeta() const
{
    DatasetManifest::Meta meta;
    meta.board = metaSlot(m_datasetUsesML, m_customBoardDetector != nullptr, m_boardModelInfo);
    meta.player = metaSlot(m_datasetUsesML, m_customPlayerDetector != nullptr, m_playerModelInfo);
    meta.classifier = metaSlot(m_datasetUsesML, m_customClassifier != nullptr, m_classifierModelInfo);
    return meta;
}

QFuture<void> PokerLogViewModel::saveDatasetSnapshot()
{
    if (!canSaveDatasetSnapshot())
        return QtFuture::makeReadyFuture(); // nothing to save yet, and nothing worth a log line
    const DatasetManifest::Meta meta = snapshotMeta();
    // The models go along whatever datasetUsesML says: the classifier names the
    // saved crops either way, and the service decides what the analysis uses.
    const DatasetActiveModels models{m_customPlayerDetector, m_customBoardDetector, m_customClassifier};
    return m_datasetService
        ->save(m_lastPreviewImage, m_fullConfig, m_datasetUsesML, m_saveCardCrops, engineThresholds(), models,
               m_selectedPresetName, meta)
        .then(this, [this](const Expected<DatasetSaveResult> &outcome) {
            const QString line = datasetSaveLine(outcome);
            appendLog(line);
            // A snapshot that was not saved (a full disk) is the user's to act
            // on, and the log may be just as unable to keep the line.
            if (!outcome)
                setLastErrorMessage(line);
        });
}

QString PokerLogViewModel::datasetSaveLine(const Expected<DatasetSaveResult> &outcome)
{
    if (!outcome)
        return QStringLiteral("Dataset save failed: ") + outcome.error();
    QString line = QStringLiteral("Dataset saved: ") + QFileInfo(outcome->manifestURL).fileName();
    // The manifest was written, but images it names may be missing: say so
    // rather than let the snapshot pass as complete.
    const QStringList &failures = outcome->writeFailures;
    if (!failures.isEmpty()) {
        line += QStringLiteral(" (%1 of its images not written: %2)")
                    .arg(QString::number(failures.size()), failures.join(QStringLiteral("; ")));
    }
    return line;
}

} // namespace quorvel
