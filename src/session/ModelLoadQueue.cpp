#include "session/ModelLoadQueue.h"

#include <QPromise>
#include <QThread>

#include <exception>
#include <memory>

namespace quorvel {

ModelLoadQueue::ModelLoadQueue(ModelsManager manager) : m_manager(std::move(manager))
{
    // One thread: loads and installs happen in the order they were asked for.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("ModelLoadQueue"));
    // Below the GUI thread: a large load shares the machine with the window.
    m_worker.setThreadPriority(QThread::LowPriority);
}

ModelLoadQueue::~ModelLoadQueue()
{
    m_worker.clear();
    m_worker.waitForDone();
}

QFuture<ModelLoadQueue::Loaded> ModelLoadQueue::load(const Paths &paths)
{
    const std::uint64_t request = ++m_latestLoad;
    // A promise rather than QtConcurrent::run: waiting on a QtConcurrent future
    // may run a job that has not started on the waiting thread itself.
    auto promise = std::make_shared<QPromise<Loaded>>();
    QFuture<Loaded> future = promise->future();
    promise->start();
    m_worker.start([this, promise, request, paths] {
        Loaded loaded{request, std::nullopt};
        if (isLatestLoad(request)) {
            try {
                loaded.models = m_manager.loadModels(paths.playerDetector, paths.boardDetector, paths.classifier,
                                                     paths.strategy);
            } catch (const std::exception &error) {
                // The loaders report failures as empty slots; anything thrown past
                // them still leaves every slot empty rather than ending the process.
                qWarning("Loading the models failed: %s", error.what());
                loaded.models = ModelsManager::LoadedModels{};
            }
        }
        promise->addResult(std::move(loaded));
        promise->finish();
    });
    return future;
}

QFuture<Expected<QString>> ModelLoadQueue::install(const QString &source, ModelsManager::ModelSlot slot)
{
    auto promise = std::make_shared<QPromise<Expected<QString>>>();
    QFuture<Expected<QString>> future = promise->future();
    promise->start();
    m_worker.start([this, promise, source, slot] {
        Expected<QString> installed = makeError(QString());
        try {
            installed = m_manager.installModel(source, slot);
        } catch (const std::exception &error) {
            installed = makeError(QString::fromUtf8(error.what()));
        }
        promise->addResult(std::move(installed));
        promise->finish();
    });
    return future;
}

void ModelLoadQueue::dispose(std::vector<std::shared_ptr<const void>> models)
{
    m_worker.start([models = std::move(models)]() mutable { models.clear(); });
}

} // namespace quorvel
