// Model reload, install and validity: the four model slots, loaded through the
// model-slot manager and judged from their class labels.

#include "session/PokerLogViewModel.h"

#include <QPromise>
#include <QSet>

#include <memory>
#include <vector>

namespace quorvel {

namespace {

QSet<QString> lowerCased(const QStringList &labels)
{
    QSet<QString> set;
    for (const QString &label : labels)
        set.insert(label.toLower());
    return set;
}

const QString kInstallFailed = QStringLiteral("Failed to install model: ");

} // namespace

QFuture<void> PokerLogViewModel::reloadModels(const std::optional<QString> &playerDetectorPath,
                                              const std::optional<QString> &boardDetectorPath,
                                              const std::optional<QString> &classifierPath,
                                              const std::optional<QString> &strategyPath)
{
    return reloadModels(ModelPaths{playerDetectorPath, boardDetectorPath, classifierPath, strategyPath});
}

QFuture<void> PokerLogViewModel::reloadModels(const ModelPaths &paths)
{
    m_requestedModelPaths = paths;
    if (!m_isLoadingModels) {
        m_isLoadingModels = true;
        emit isLoadingModelsChanged();
    }
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    m_modelQueue->load(paths).then(this, [this, done](const ModelLoadQueue::Loaded &loaded) {
        // Always on a later pass of the event loop, never inside the call that
        // asked: a load that finished at once must not publish before the caller
        // has made the requests that follow it.
        QMetaObject::invokeMethod(
            this,
            [this, done, loaded] {
                // A newer request is on its way: it publishes, this one leaves no trace.
                if (loaded.models && m_modelQueue->isLatestLoad(loaded.request)) {
                    publishModels(*loaded.models);
                    scheduleEngineRebuild(kEngineRebuildDelay); // the rebuild sees the new model hashes
                    m_isLoadingModels = false;
                    emit isLoadingModelsChanged();
                }
                done->finish();
            },
            Qt::QueuedConnection);
    });
    return finished;
}

void PokerLogViewModel::publishModels(const ModelsManager::LoadedModels &loaded)
{
    // The models being replaced are let go on the model worker (where the
    // recognition engine still holds one, it goes with the engine). They are
    // handed over only once the slots no longer hold them: handed over first,
    // the worker could drop its references before the slots do, and the last
    // one, with the whole network behind it, would then go on this thread.
    std::vector<std::shared_ptr<const void>> replaced{m_customPlayerDetector, m_customBoardDetector,
                                                      m_customClassifier, m_customStrategyEngine};
    // Every slot is overwritten, so a slot without a path ends up cleared.
    setPlayerDetector(loaded.playerDetector, loaded.playerInfo);
    setPlayerModelValidity(playerDetectorValidity(loaded.playerInfo.labels));
    setBoardDetector(loaded.boardDetector, loaded.boardInfo);
    setBoardModelValidity(boardDetectorValidity(loaded.boardInfo.labels));
    setClassifier(loaded.classifier, loaded.classifierInfo);
    setClassifierModelValidity(classifierValidity(loaded.classifierInfo.labels));
    setStrategyEngine(loaded.strategy, loaded.strategyInfo);
    setStrategyModelValidity(strategyValidity(loaded.strategyInfo.labels));
    m_modelQueue->dispose(std::move(replaced));
    // A slot left empty for a reason the user must act on (a model whose last
    // load did not finish) says so in its row and in the log.
    for (const ModelsManager::ModelInfo *info :
         {&loaded.playerInfo, &loaded.boardInfo, &loaded.classifierInfo, &loaded.strategyInfo})
        if (info->problem)
            appendLog(*info->problem);
}

QFuture<std::optional<QString>> PokerLogViewModel::installModel(const QString &source, ModelsManager::ModelSlot slot)
{
    auto done = std::make_shared<QPromise<std::optional<QString>>>();
    QFuture<std::optional<QString>> finished = done->future();
    done->start();
    m_modelQueue->install(source, slot).then(this, [this, slot, done](const Expected<QString> &installed) {
        if (!installed) {
            // Shown in the error panel and kept in the session log, where it is
            // still there after the panel has been cleared by the next capture start.
            const QString message = kInstallFailed + installed.error();
            setLastErrorMessage(message);
            appendLog(message);
            done->addResult(std::nullopt);
            done->finish();
            return;
        }
        // The other slots as the newest reload asked for them: a reset made while
        // the copy was under way stays reset.
        ModelPaths paths = m_requestedModelPaths;
        switch (slot) {
        case ModelsManager::ModelSlot::playerDetector:
            paths.playerDetector = *installed;
            break;
        case ModelsManager::ModelSlot::boardDetector:
            paths.boardDetector = *installed;
            break;
        case ModelsManager::ModelSlot::classifier:
            paths.classifier = *installed;
            break;
        case ModelsManager::ModelSlot::strategy:
            paths.strategy = *installed;
            break;
        }
        reloadModels(paths).then(this, [done, path = *installed] {
            done->addResult(path);
            done->finish();
        });
    });
    return finished;
}

ModelValidity PokerLogViewModel::playerDetectorValidity(const QStringList &labels)
{
    const QSet<QString> set = lowerCased(labels);
    static const QSet<QString> required{QStringLiteral("c1"), QStringLiteral("c2"), QStringLiteral("name"),
                                        QStringLiteral("stack"), QStringLiteral("bet")};
    if (set.contains(required))
        return ModelValidity::valid;
    if (set.contains(QStringLiteral("c1")) || set.contains(QStringLiteral("c2")))
        return ModelValidity::partial;
    return labels.isEmpty() ? ModelValidity::unknown : ModelValidity::invalid;
}

ModelValidity PokerLogViewModel::boardDetectorValidity(const QStringList &labels)
{
    const QSet<QString> set = lowerCased(labels);
    int found = 0;
    for (int i = 1; i <= 5; ++i)
        found += set.contains(QStringLiteral("board") + QString::number(i)) ? 1 : 0;
    if (found == 5)
        return ModelValidity::valid;
    if (found > 0)
        return ModelValidity::partial;
    return labels.isEmpty() ? ModelValidity::unknown : ModelValidity::invalid;
}

ModelValidity PokerLogViewModel::classifierValidity(const QStringList &labels)
{
    return labels.isEmpty() ? ModelValidity::partial : ModelValidity::valid;
}

ModelValidity PokerLogViewModel::strategyValidity(const QStringList &labels)
{
    if (labels.isEmpty())
        return ModelValidity::unknown;
    QSet<QString> set;
    for (const QString &label : labels)
        set.insert(label.trimmed().toLower());
    // "all_in" too: the advice engine and the guide's sample model both use it.
    static const QSet<QString> allowed{QStringLiteral("fold"),  QStringLiteral("check"),  QStringLiteral("call"),
                                       QStringLiteral("bet"),   QStringLiteral("raise"),  QStringLiteral("allin"),
                                       QStringLiteral("all-in"), QStringLiteral("all_in"), QStringLiteral("wait")};
    static const QSet<QString> basic{QStringLiteral("fold"), QStringLiteral("check"), QStringLiteral("call"),
                                     QStringLiteral("bet"), QStringLiteral("raise")};
    if (!allowed.contains(set))
        return ModelValidity::invalid;
    const qsizetype basicCount = QSet<QString>(set).intersect(basic).size();
    if (basicCount >= 3)
        return ModelValidity::valid;
    return basicCount > 0 ? ModelValidity::partial : ModelValidity::invalid;
}

} // namespace quorvel
