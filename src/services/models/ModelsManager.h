#pragma once

#include "common/Expected.h"
#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "recognition/cards/OCREngineModels.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

// Keeps the user's trained models in four slot folders under the data folder
// ("Quorvel_Models/PlayerDetector", …) and turns a stored model path into a
// ready model plus a description of it. Holds nothing between calls: the state
// is the folders and the paths the caller stores in settings. All operations
// are synchronous.
class ModelsManager {
public:
    enum class ModelSlot { playerDetector, boardDetector, classifier, strategy };

    struct ModelInfo {
        std::optional<QString> fileName;     // last path component of the location
        QStringList labels;                  // the model's class labels, if it describes them
        std::optional<QString> version;
        std::optional<QString> hash;         // SHA-256 of the file, 64 lower-case hex digits
        std::optional<QString> installedURL; // the model location the info describes (a path)

        friend bool operator==(const ModelInfo &, const ModelInfo &) = default;
    };

    struct LoadedModels {
        std::shared_ptr<const CardDetectorProtocol> playerDetector;
        std::shared_ptr<const CardDetectorProtocol> boardDetector;
        std::shared_ptr<const CardClassifierProtocol> classifier;
        std::shared_ptr<const XGBoostStrategyEngine> strategy;
        ModelInfo playerInfo;
        ModelInfo boardInfo;
        ModelInfo classifierInfo;
        ModelInfo strategyInfo;

        // The card models a recognition engine is built with.
        OCREngineModels engineModels() const { return {playerDetector, boardDetector, classifier}; }
    };

    // The thresholds the slots' models are created with.
    static constexpr float detectorMinConfidence = 0.4f;
    static constexpr float classifierMinConfidence = 0.7f;
    static constexpr float classifierBackMinConfidence = 0.5f;

    // `root` is the models folder; empty means the data folder's "Quorvel_Models".
    explicit ModelsManager(QString root = QString());

    // "PlayerDetector", "BoardDetector", "Classifier", "Strategy".
    static QString folderName(ModelSlot slot);
    // The settings key that remembers the slot's installed path
    // ("PokerLog.playerDetectorPath", …).
    static QString settingsKey(ModelSlot slot);

    // Copies the model file into the slot folder and returns its new path. The
    // copy is staged beside the slot, checked to load as the slot's kind of
    // model, and then swapped in by rename, so a failed install leaves the
    // installed model untouched, and a source inside its own slot installs
    // like any other. Core ML files are refused with an explanation.
    Expected<QString> installModel(const QString &source, ModelSlot slot) const;

    std::pair<std::shared_ptr<const CardDetectorProtocol>, ModelInfo>
    loadDetector(const std::optional<QString> &path) const;
    std::pair<std::shared_ptr<const CardClassifierProtocol>, ModelInfo>
    loadClassifier(const std::optional<QString> &path) const;
    std::pair<std::shared_ptr<const XGBoostStrategyEngine>, ModelInfo>
    loadStrategy(const std::optional<QString> &path) const;

    // The four slots from their paths, in slot order.
    LoadedModels loadModels(const std::optional<QString> &playerDetectorPath,
                            const std::optional<QString> &boardDetectorPath,
                            const std::optional<QString> &classifierPath,
                            const std::optional<QString> &strategyPath) const;
    // The same from the paths stored in settings.
    LoadedModels loadStoredModels() const;

    // The models folder, created when missing.
    Expected<QString> modelsRoot() const;

    // Labels, version and hash of a model that loads; `strategy` selects the
    // XGBoost reader, else the ONNX one. A description that cannot be read
    // leaves labels and version empty; the hash is still taken.
    static ModelInfo readModelInfo(const QString &location, bool strategy);

    // SHA-256 of a regular file, read in pieces; absent when it cannot be read.
    static std::optional<QString> sha256Hex(const QString &path);

private:
    QString m_root;
};

} // namespace quorvel
