#include "services/models/ModelsManager.h"

#include "recognition/cards/OnnxCardClassifier.h"
#include "recognition/cards/OnnxCardDetector.h"
#include "recognition/models/ModelDescription.h"
#include "recognition/models/ModelFileKind.h"
#include "recognition/models/OnnxModelFile.h"
#include "recognition/models/XGBoostBooster.h"
#include "services/system/ServicesPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace quorvel {

namespace {

QString lastPathComponent(const QString &path)
{
    return QFileInfo(QDir::cleanPath(path)).fileName();
}

QString slotDescription(ModelsManager::ModelSlot slot)
{
    switch (slot) {
    case ModelsManager::ModelSlot::playerDetector: return QStringLiteral("player-areas detector");
    case ModelsManager::ModelSlot::boardDetector: return QStringLiteral("board-cards detector");
    case ModelsManager::ModelSlot::classifier: return QStringLiteral("card classifier");
    case ModelsManager::ModelSlot::strategy: return QStringLiteral("strategy model");
    }
    return QString();
}

// Checks that the file loads as the slot's kind of model; the error says why not.
Expected<void> checkLoads(const QString &path, ModelsManager::ModelSlot slot)
{
    QString error;
    switch (slot) {
    case ModelsManager::ModelSlot::playerDetector:
    case ModelsManager::ModelSlot::boardDetector:
        if (auto model = OnnxCardDetector::create(path, ModelsManager::detectorMinConfidence); !model)
            error = model.error();
        break;
    case ModelsManager::ModelSlot::classifier:
        if (auto model = OnnxCardClassifier::create(path, ModelsManager::classifierMinConfidence,
                                                      ModelsManager::classifierBackMinConfidence);
            !model)
            error = model.error();
        break;
    case ModelsManager::ModelSlot::strategy:
        if (auto model = XGBoostStrategyEngine::create(path, std::nullopt); !model)
            error = model.error();
        break;
    }
    if (error.isEmpty())
        return {};
    return makeError(error);
}

// Puts `staged` in the place of `target`. With a target present the two are
// exchanged in one step, so the slot is never missing; `staged` then holds the
// old model.
Expected<void> swapIn(const QString &staged, const QString &target)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(target);
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        if (::rename(from.constData(), to.constData()) == 0)
            return {};
        return makeError(QStringLiteral("Cannot move the new model into %1: %2")
                             .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return {};
    if (errno != EINVAL && errno != ENOSYS)
        return makeError(QStringLiteral("Cannot move the new model into %1: %2")
                             .arg(target, QString::fromLocal8Bit(std::strerror(errno))));

    // A file system without exchange: move the old slot aside, then the new one
    // in, putting the old one back when that fails.
    const QString aside = staged + QStringLiteral(".old");
    const QByteArray asideName = QFile::encodeName(aside);
    if (::rename(to.constData(), asideName.constData()) != 0)
        return makeError(QStringLiteral("Cannot replace %1: %2")
                             .arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    if (::rename(from.constData(), to.constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        ::rename(asideName.constData(), to.constData());
        return makeError(QStringLiteral("Cannot move the new model into %1: %2").arg(target, reason));
    }
    // `staged` must hold the old model afterwards, as with the exchange.
    if (::rename(asideName.constData(), from.constData()) != 0)
        QDir(aside).removeRecursively();
    return {};
}

// Staging folders left behind by an install that was interrupted.
void removeLeftovers(const QString &root, const QString &folder)
{
    const QDir dir(root);
    const QStringList names = dir.entryList({QLatin1Char('.') + folder + QStringLiteral(".staging-*")},
                                            QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        QDir(dir.filePath(name)).removeRecursively();
}

} // namespace

ModelsManager::ModelsManager(QString root) : m_root(std::move(root)) {}

QString ModelsManager::folderName(ModelSlot slot)
{
    switch (slot) {
    case ModelSlot::playerDetector: return QStringLiteral("PlayerDetector");
    case ModelSlot::boardDetector: return QStringLiteral("BoardDetector");
    case ModelSlot::classifier: return QStringLiteral("Classifier");
    case ModelSlot::strategy: return QStringLiteral("Strategy");
    }
    return QString();
}

QString ModelsManager::settingsKey(ModelSlot slot)
{
    switch (slot) {
    case ModelSlot::playerDetector: return QStringLiteral("PokerLog.playerDetectorPath");
    case ModelSlot::boardDetector: return QStringLiteral("PokerLog.boardDetectorPath");
    case ModelSlot::classifier: return QStringLiteral("PokerLog.classifierPath");
    case ModelSlot::strategy: return QStringLiteral("PokerLog.strategyModelPath");
    }
    return QString();
}

Expected<QString> ModelsManager::modelsRoot() const
{
    if (!m_root.isEmpty()) {
        if (!QDir().mkpath(m_root))
            return makeError(QStringLiteral("Cannot create the models folder %1.").arg(m_root));
        return m_root;
    }
    const QString root = ServicesPaths::dataFolder(QStringLiteral("Quorvel_Models"));
    if (root.isEmpty())
        return makeError(QStringLiteral("Cannot create the models folder \"Quorvel_Models\" in the data folder."));
    return root;
}

Expected<QString> ModelsManager::installModel(const QString &source, ModelSlot slot) const
{
    if (std::optional<QString> refusal = ModelFileKind::coreMLRefusal(source))
        return makeError(*refusal);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.exists())
        return makeError(QStringLiteral("The model file %1 does not exist.").arg(source));
    if (!sourceInfo.isFile())
        return makeError(QStringLiteral("%1 is not a model file.").arg(source));

    Expected<QString> root = modelsRoot();
    if (!root)
        return makeError(root.error());
    const QString folder = folderName(slot);
    const QString slotPath = QDir(*root).filePath(folder);
    const QString fileName = sourceInfo.fileName();
    removeLeftovers(*root, folder);

    // The copy is made before anything in the slot changes, which also keeps a
    // source that lies inside the slot itself.
    QTemporaryDir staging(QDir(*root).filePath(QLatin1Char('.') + folder + QStringLiteral(".staging-XXXXXX")));
    if (!staging.isValid())
        return makeError(QStringLiteral("Cannot create a folder in %1: %2").arg(*root, staging.errorString()));
    QFile::setPermissions(staging.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString staged = QDir(staging.path()).filePath(fileName);
    QFile input(source);
    if (!input.copy(staged))
        return makeError(QStringLiteral("Cannot copy %1 into %2: %3").arg(source, slotPath, input.errorString()));

    if (Expected<void> loads = checkLoads(staged, slot); !loads) {
        QString reason = loads.error();
        reason.replace(staged, fileName);
        return makeError(QStringLiteral("%1 cannot be used as the %2: %3").arg(fileName, slotDescription(slot), reason));
    }

    if (Expected<void> swapped = swapIn(staging.path(), slotPath); !swapped)
        return makeError(swapped.error());
    // After a swap the staging folder holds the previous model (or nothing),
    // and goes with `staging`.
    return QDir(slotPath).filePath(fileName);
}

ModelsManager::ModelInfo ModelsManager::readModelInfo(const QString &location, bool strategy)
{
    ModelInfo info;
    QMap<QString, QString> metadata;
    bool described = false;
    if (strategy) {
        if (auto booster = XGBoostBooster::load(location)) {
            metadata = (*booster)->attributes();
            described = true;
        }
    } else if (auto file = OnnxModelFile::read(location)) {
        metadata = file->metadata;
        described = true;
    }
    if (described) {
        const ModelDescription description = ModelDescription::fromMetadata(metadata);
        info.labels = description.labels;
        info.version = description.version;
    }
    info.hash = sha256Hex(location);
    return info;
}

std::optional<QString> ModelsManager::sha256Hex(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

namespace {

template <class Model>
std::pair<std::shared_ptr<const Model>, ModelsManager::ModelInfo>
loadSlot(const std::optional<QString> &path, bool strategy,
         const std::function<Expected<std::unique_ptr<Model>>(const QString &)> &create)
{
    if (!path)
        return {nullptr, ModelsManager::ModelInfo{}};
    const QString &location = *path;
    Expected<std::unique_ptr<Model>> model = create(location);
    if (!model) {
        ModelsManager::ModelInfo info;
        info.fileName = lastPathComponent(location);
        info.installedURL = location;
        return {nullptr, info};
    }
    ModelsManager::ModelInfo info = ModelsManager::readModelInfo(location, strategy);
    info.fileName = lastPathComponent(location);
    info.installedURL = location;
    return {std::shared_ptr<const Model>(std::move(*model)), info};
}

} // namespace

std::pair<std::shared_ptr<const CardDetectorProtocol>, ModelsManager::ModelInfo>
ModelsManager::loadDetector(const std::optional<QString> &path) const
{
    return loadSlot<OnnxCardDetector>(path, false, [](const QString &location) {
        return OnnxCardDetector::create(location, detectorMinConfidence);
    });
}

std::pair<std::shared_ptr<const CardClassifierProtocol>, ModelsManager::ModelInfo>
ModelsManager::loadClassifier(const std::optional<QString> &path) const
{
    return loadSlot<OnnxCardClassifier>(path, false, [](const QString &location) {
        return OnnxCardClassifier::create(location, classifierMinConfidence, classifierBackMinConfidence);
    });
}

std::pair<std::shared_ptr<const XGBoostStrategyEngine>, ModelsManager::ModelInfo>
ModelsManager::loadStrategy(const std::optional<QString> &path) const
{
    // The slot's engine never marks low confidence.
    return loadSlot<XGBoostStrategyEngine>(path, true, [](const QString &location) {
        return XGBoostStrategyEngine::create(location, std::nullopt);
    });
}

ModelsManager::LoadedModels ModelsManager::loadModels(const std::optional<QString> &playerDetectorPath,
                                                      const std::optional<QString> &boardDetectorPath,
                                                      const std::optional<QString> &classifierPath,
                                                      const std::optional<QString> &strategyPath) const
{
    LoadedModels loaded;
    std::tie(loaded.playerDetector, loaded.playerInfo) = loadDetector(playerDetectorPath);
    std::tie(loaded.boardDetector, loaded.boardInfo) = loadDetector(boardDetectorPath);
    std::tie(loaded.classifier, loaded.classifierInfo) = loadClassifier(classifierPath);
    std::tie(loaded.strategy, loaded.strategyInfo) = loadStrategy(strategyPath);
    return loaded;
}

ModelsManager::LoadedModels ModelsManager::loadStoredModels() const
{
    const QSettings settings(QStringLiteral("Quorvel"), QStringLiteral("Quorvel"));
    const auto stored = [&](ModelSlot slot) -> std::optional<QString> {
        const QVariant value = settings.value(settingsKey(slot));
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    };
    return loadModels(stored(ModelSlot::playerDetector), stored(ModelSlot::boardDetector),
                      stored(ModelSlot::classifier), stored(ModelSlot::strategy));
}

} // namespace quorvel
