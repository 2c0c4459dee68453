#pragma once

#include "common/Expected.h"
#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/cards/CardDetectorProtocol.h"
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "recognition/cards/OCREngineModels.h"
#include "services/models/ModelChecker.h"
#include "services/models/ModelLoadMarker.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quorvel {

// Keeps the user's trained models in four slot folders under the data folder
// ("Quorvel_Models/PlayerDetector", …) and turns a stored model path into a
// ready model plus a description of it. Holds nothing between calls: the state
// is the folders and the paths the caller stores in settings. All operations
// are synchronous and may run on any thread; a load blocks on the disk and the
// model libraries, so the GUI thread hands them to a worker.
//
// Model files come from outside and the model libraries trust them, so a file
// is installed only after a checker process has loaded and run it (see
// ModelChecker), and a stored model whose last load took the process down is
// not loaded again (see ModelLoadMarker).
class ModelsManager {
public:
    enum class ModelSlot { playerDetector, boardDetector, classifier, strategy };

    struct ModelInfo {
        std::optional<QString> fileName;     // last path component of the location
        QStringList labels;                  // the model's class labels, if it describes them
        std::optional<QString> version;
        std::optional<QString> hash;         // SHA-256 of the file, 64 lower-case hex digits
        std::optional<QString> installedURL; // the model location the info describes (a path)
        // Why a slot with a path holds no model, when that is worth telling the
        // user (a model whose last load did not finish); absent otherwise.
        std::optional<QString> problem;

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

    // Card models are megabytes; a file past this is not one.
    static constexpr qint64 kMaxModelBytes = qint64(1) << 30;

    // `root` is the models folder; empty means the data folder's "Quorvel_Models".
    explicit ModelsManager(QString root = QString(), ModelChecker checker = ModelChecker());

    // "PlayerDetector", "BoardDetector", "Classifier", "Strategy".
    static QString folderName(ModelSlot slot);
    // The settings key that remembers the slot's installed path
    // ("PokerLog.playerDetectorPath", …).
    static QString settingsKey(ModelSlot slot);

    // Copies the model file (a regular file) into the slot folder and returns
    // its new path. The copy is staged beside the slot, accepted by the model
    // checker as the slot's kind of model within its time limit, and then
    // swapped in by rename, so a failed install leaves the installed model
    // untouched, and a source inside its own slot installs like any other.
    // Nothing is ever removed through a symbolic link: a slot folder or a
    // staging leftover that is a link is unlinked, its target left alone. Core
    // ML files are refused with an explanation.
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

    // The marker of unfinished loads in this manager's models folder.
    ModelLoadMarker loadMarker() const;

    // SHA-256 of a regular file, read in pieces; absent when it cannot be read.
    static std::optional<QString> sha256Hex(const QString &path);

private:
    template <class Model>
    std::pair<std::shared_ptr<const Model>, ModelInfo>
    loadSlot(const std::optional<QString> &path, bool strategy,
             const std::function<Expected<std::unique_ptr<Model>>(const QString &)> &create) const;

    QString m_root;
    ModelChecker m_checker;
};

} // namespace quorvel
