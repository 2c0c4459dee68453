#include "session/ModelLoadQueue.h"

#include <QPromise>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>

#include <sys/resource.h>
#include <unistd.h>

namespace quorvel {

namespace {

// How much less CPU the worker gets than the window when both want the same
// core: at 5 the scheduler gives it about a third of the GUI thread's share, so
// painting and input go first while a large model is parsed, yet on a machine
// busy with other work the load is slowed threefold at most, not starved; on
// an idle core it runs at full speed.
constexpr int kWorkerNiceIncrement = 5;

// QThread priorities do nothing for Linux's normal scheduling class; the nice
// value does, and Linux keeps one per thread. Pool threads come and go, so each
// job makes sure of its own thread.
void lowerThisThread()
{
    thread_local const bool lowered = [] {
        const auto self = static_cast<id_t>(gettid());
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, self);
        if (errno == 0)
            setpriority(PRIO_PROCESS, self, std::min(19, current + kWorkerNiceIncrement));
        return true;
    }();
    (void)lowered;
}

} // namespace

ModelLoadQueue::ModelLoadQueue(ModelsManager manager) : m_manager(std::move(manager))
{
    // One thread: loads and installs happen in the order they were asked for.
    m_worker.setMaxThreadCount(1);
    m_worker.setObjectName(QStringLiteral("ModelLoadQueue"));
}

ModelLoadQueue::~ModelLoadQueue()
{
    m_heldJobs.clear();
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
    start([this, promise, request, paths] {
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
    start([this, promise, source, slot] {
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
    // A shared_ptr: a std::function must be copyable.
    start([models = std::make_shared<std::vector<std::shared_ptr<const void>>>(std::move(models))] {
        models->clear();
    });
}

void ModelLoadQueue::hold()
{
    m_held = true;
}

void ModelLoadQueue::release()
{
    m_held = false;
    std::vector<std::function<void()>> jobs;
    jobs.swap(m_heldJobs);
    for (std::function<void()> &job : jobs)
        start(std::move(job));
}

void ModelLoadQueue::start(std::function<void()> job)
{
    if (m_held) {
        m_heldJobs.push_back(std::move(job));
        return;
    }
    m_worker.start([job = std::move(job)] {
        lowerThisThread();
        job();
    });
}

} // namespace quorvel
