/*
 * Installs model files into one folder per slot and loads them from there, keeping a load that
 * once brought the process down from being repeated. An install runs in a fixed order: copy into a
 * staging folder, check the copy, exchange the staging folder with the slot, then clear the load
 * marker. The loaders pass through loadSlot, which consults the marker, sets its own, creates the
 * model and then reads its description and hash. The two halves meet only in the path that
 * installModel returns, which the loaders receive as an argument or from settings.
 */
#include "services/models/ModelsManager.h"

#include "common/FileTree.h"
#include "common/RegularFile.h"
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
#include <QScopeGuard>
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
    // Cleaning drops a trailing slash first: "models/a.onnx/" gives "a.onnx", where QFileInfo
    // alone would give an empty name.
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

ModelChecker::Kind checkerKind(ModelsManager::ModelSlot slot)
{
    switch (slot) {
    case ModelsManager::ModelSlot::playerDetector:
    case ModelsManager::ModelSlot::boardDetector:
        return ModelChecker::Kind::detector;
    case ModelsManager::ModelSlot::classifier:
        return ModelChecker::Kind::classifier;
    case ModelsManager::ModelSlot::strategy:
        break;
    }
    return ModelChecker::Kind::strategy;
}

// Reads errno as it stands, so it has to run before any other call that may change it.
QString strerrorText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Puts `staged` in the place of `target`. With a target present the two are
// exchanged in one step, so the slot is never missing; `staged` then holds the
// old slot (the old folder, or the link that stood there).
Expected<void> swapIn(const QString &staged, const QString &target)
{
    const QByteArray from = QFile::encodeName(staged);
    const QByteArray to = QFile::encodeName(target);
    // exists() follows links and reports a dangling one as absent, hence the second test. A folder
    // cannot be renamed onto a link, so a slot that is a link has to take the exchange below.
    if (!QFileInfo::exists(target) && !QFileInfo(target).isSymLink()) {
        if (::rename(from.constData(), to.constData()) == 0)
            return {};
        return makeError(QStringLiteral("Cannot move the new model into %1: %2").arg(target, strerrorText()));
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_EXCHANGE) == 0)
        return {};
    // EINVAL is the answer of a file system that lacks the exchange, ENOSYS that of a kernel
    // without the call. Other errors are real failures, and the two-step way would not help with
    // them.
    if (errno != EINVAL && errno != ENOSYS)
        return makeError(QStringLiteral("Cannot move the new model into %1: %2").arg(target, strerrorText()));

    // A file system without exchange: move the old slot aside, then the new one
    // in, putting the old one back when that fails.
    const QString aside = staged + QStringLiteral(".old");
    const QByteArray asideName = QFile::encodeName(aside);
    if (::rename(to.constData(), asideName.constData()) != 0)
        return makeError(QStringLiteral("Cannot replace %1: %2").arg(target, strerrorText()));
    if (::rename(from.constData(), to.constData()) != 0) {
        // Taken before the old slot is moved back, because that rename may overwrite errno.
        const QString reason = strerrorText();
        ::rename(asideName.constData(), to.constData());
        return makeError(QStringLiteral("Cannot move the new model into %1: %2").arg(target, reason));
    }
    // `staged` must hold the old slot afterwards, as with the exchange.
    if (::rename(asideName.constData(), from.constData()) != 0)
        FileTree::remove(aside);
    return {};
}

// Staging folders left behind by an install that was interrupted; one that is
// a link is unlinked, never followed.
void removeLeftovers(const QString &root, const QString &folder)
{
    // The names start with a dot, so they are listed only with Hidden, and System brings in links
    // whose target is gone. For the classifier the pattern is ".Classifier.staging-*", which also
    // matches the ".old" folder that swapIn sets aside.
    const QDir dir(root);
    const QStringList names =
        dir.entryList({QLatin1Char('.') + folder + QStringLiteral(".staging-*")},
                      QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString &name : names)
        FileTree::remove(dir.filePath(name));
}

// Copies an open file to `target`, noticing a failed last write (a full disk).
Expected<void> copyTo(QFile &input, const QString &target)
{
    QFile output(target);
    // NewOnly refuses a target that already exists, so the copy can never overwrite a file or
    // write through a link.
    if (!output.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return makeError(output.errorString());
    char buffer[256 * 1024];
    for (;;) {
        // A negative count is a read error and zero is the end of the file; only the latter may
        // end the loop as a success.
        const qint64 count = input.read(buffer, sizeof buffer);
        if (count < 0)
            return makeError(input.errorString());
        if (count == 0)
            break;
        if (output.write(buffer, count) != count)
            return makeError(output.errorString());
    }
    // QFile buffers its writes, so a write() that reported the full count may still fail once the
    // data goes to the system. The error is looked at after the flush and again after the close.
    if (!output.flush())
        return makeError(output.errorString());
    output.close();
    if (output.error() != QFileDevice::NoError)
        return makeError(output.errorString());
    return {};
}

} // namespace

ModelsManager::ModelsManager(QString root, ModelChecker checker)
    : m_root(std::move(root)), m_checker(std::move(checker))
{
}

// These names are the layout on disk: installModel builds both the slot path and the staging
// pattern from them. With a changed name, new installs go to another folder while stored paths
// still point into the old one.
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
    // loadStoredModels looks the paths up under exactly these texts, so a changed key makes a slot
    // appear to have no model.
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
        // mkpath also succeeds when the folder is already there, so this can run before each
        // operation.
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
    // Asked before anything else, so that the user gets this explanation and not a general error
    // from the checks that follow.
    if (std::optional<QString> refusal = ModelFileKind::coreMLRefusal(source))
        return makeError(*refusal);
    const QFileInfo sourceInfo(source);
    // A dangling link is let through here on purpose: it does exist as an entry, and
    // RegularFile::open then reports what is wrong with it.
    if (!sourceInfo.exists() && !sourceInfo.isSymLink())
        return makeError(QStringLiteral("The model file %1 does not exist.").arg(source));
    // A regular file only: a FIFO or a device would never end.
    Expected<std::unique_ptr<QFile>> input = RegularFile::open(source, kMaxModelBytes);
    if (!input)
        return makeError(input.error());

    Expected<QString> root = modelsRoot();
    if (!root)
        return makeError(root.error());
    const QString folder = folderName(slot);
    const QString slotPath = QDir(*root).filePath(folder);
    const QString fileName = sourceInfo.fileName();
    // Has to come before the new staging folder is made, since that folder's name matches the same
    // pattern and would be removed too.
    removeLeftovers(*root, folder);

    // The copy is made before anything in the slot changes, which also keeps a
    // source that lies inside the slot itself. QTemporaryDir would follow a
    // link put in its place when it cleans up, so the folder goes through
    // FileTree, on every way out.
    QTemporaryDir staging(QDir(*root).filePath(QLatin1Char('.') + folder + QStringLiteral(".staging-XXXXXX")));
    // The staging folder lies in the models folder, not in the system's temporary one, because
    // swapIn renames it and a rename cannot cross file systems.
    if (!staging.isValid())
        return makeError(QStringLiteral("Cannot create a folder in %1: %2").arg(*root, staging.errorString()));
    staging.setAutoRemove(false);
    const QString stagingPath = staging.path();
    const auto cleanUp = qScopeGuard([&] { FileTree::remove(stagingPath); });
    // QTemporaryDir creates its folder for the owner alone (0700). This one becomes the slot
    // folder, so it gets the usual 0755.
    QFile::setPermissions(stagingPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
    const QString staged = QDir(stagingPath).filePath(fileName);
    // Reads from the file opened above and does not open the path again, so the copy comes from
    // the file that passed the regular-file and size checks even if the path has changed since.
    if (Expected<void> copied = copyTo(**input, staged); !copied)
        return makeError(QStringLiteral("Cannot copy %1 into %2: %3").arg(source, slotPath, copied.error()));

    // The copy is checked, not the source: what the checker accepts is the very file that the swap
    // puts in place.
    if (Expected<void> checked = m_checker.check(checkerKind(slot), staged); !checked) {
        QString reason = checked.error();
        // The checker's message may name the staging path, which means nothing to the user and is
        // gone by the time it is read. A text with "/…/.Classifier.staging-a1b2c3/cards.onnx" then
        // shows just "cards.onnx".
        reason.replace(staged, fileName);
        return makeError(QStringLiteral("%1 cannot be used as the %2: %3").arg(fileName, slotDescription(slot), reason));
    }

    // The whole folder changes places, so an earlier model goes away even if its file name was
    // different. On failure the new copy is still under the staging path, and the clean-up removes
    // it.
    if (Expected<void> swapped = swapIn(stagingPath, slotPath); !swapped)
        return makeError(swapped.error());
    // After the swap the staging path holds the previous slot (or nothing), and
    // goes with the clean-up. The new file was checked: an unfinished load of
    // an earlier file at this path no longer counts.
    const QString installed = QDir(slotPath).filePath(fileName);
    // The marker is found by the text of the path, so this has to be the same string that is
    // returned and later passed to a loader.
    ModelLoadMarker(*root).clear(installed);
    return installed;
}

ModelsManager::ModelInfo ModelsManager::readModelInfo(const QString &location, bool strategy)
{
    ModelInfo info;
    QMap<QString, QString> metadata;
    bool described = false;
    // The file is read anew here, apart from the model that loadSlot has created, because the
    // description comes from the file's own metadata.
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

ModelLoadMarker ModelsManager::loadMarker() const
{
    const Expected<QString> root = modelsRoot();
    // Without a models folder the marker gets an empty one: it then reports no failed load and
    // writes nothing, and the load goes ahead unmarked.
    return ModelLoadMarker(root ? *root : QString());
}

std::optional<QString> ModelsManager::sha256Hex(const QString &path)
{
    // The limit is the one used for installs, 1 << 30 = 1,073,741,824 bytes.
    Expected<std::unique_ptr<QFile>> file = RegularFile::open(path, kMaxModelBytes);
    if (!file)
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the device to its end and returns false when that fails, so a partly read file
    // gives no hash.
    if (!hash.addData(file->get()))
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

// Has four outcomes. No path gives no model and an empty info; an unfinished earlier load gives no
// model and a filled `problem`; a failed create gives no model, with file name and location but no
// `problem`; a success gives the model with its full description.
template <class Model>
std::pair<std::shared_ptr<const Model>, ModelsManager::ModelInfo>
ModelsManager::loadSlot(const std::optional<QString> &path, bool strategy,
                        const std::function<Expected<std::unique_ptr<Model>>(const QString &)> &create) const
{
    if (!path)
        return {nullptr, ModelInfo{}};
    const QString &location = *path;
    ModelInfo failed;
    failed.fileName = lastPathComponent(location);
    failed.installedURL = location;

    const ModelLoadMarker marker = loadMarker();
    // Has to be asked before begin(), which writes this process's number into the same marker file
    // and so wipes out the trace of the earlier load.
    if (marker.lastLoadFailed(location)) {
        failed.problem = QStringLiteral("%1 was not loaded: its last load did not finish (Quorvel stopped while "
                                        "loading it). Install it again or choose another model.")
                             .arg(*failed.fileName);
        return {nullptr, failed};
    }
    // The guard needs a name to live until the function returns, which covers both create() and
    // readModelInfo(). An ordinary failure returns through it as well and removes the marker, so
    // only a process that ended midway leaves one behind.
    const ModelLoadMarker::Guard loading = marker.begin(location);
    Expected<std::unique_ptr<Model>> model = create(location);
    if (!model)
        return {nullptr, failed};
    ModelInfo info = readModelInfo(location, strategy);
    // readModelInfo builds a fresh info without file name and location, so both are filled in
    // again.
    info.fileName = failed.fileName;
    info.installedURL = location;
    return {std::shared_ptr<const Model>(std::move(*model)), info};
}

std::pair<std::shared_ptr<const CardDetectorProtocol>, ModelsManager::ModelInfo>
ModelsManager::loadDetector(const std::optional<QString> &path) const
{
    // The pair holds the concrete type and is converted on return to the one with the interface
    // pointer. Player areas and board cards share this loader; only the path tells them apart.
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
    // The slots load one after another, and a slot without a model does not stop the next: its
    // pointer stays null and its info tells what is known.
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
        // A key that was never stored becomes an absent path, not an empty one, so loadSlot
        // returns an empty info and tries no load.
        if (!value.isValid())
            return std::nullopt;
        return value.toString();
    };
    return loadModels(stored(ModelSlot::playerDetector), stored(ModelSlot::boardDetector),
                      stored(ModelSlot::classifier), stored(ModelSlot::strategy));
}

} // namespace quorvel
