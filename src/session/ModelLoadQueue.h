#pragma once

#include "common/Expected.h"
#include "services/models/ModelsManager.h"

#include <QFuture>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

// Runs the model-slot manager's loads and installs on one worker thread, in the
// order they were asked for, so a model file of any size never stalls the GUI
// thread. Loads are numbered: a load that a newer one has superseded before it
// started is skipped, and `isLatestLoad` tells the caller whether a finished
// load is still the newest one worth publishing. Installs are never skipped.
//
// The worker runs at a lower nice value than the rest of the process, and work
// can be held back (`hold`, `release`) while the window paints a frame that a
// load would otherwise compete with. Calls are made from the owner's thread.
class ModelLoadQueue {
public:
    struct Paths {
        std::optional<QString> playerDetector;
        std::optional<QString> boardDetector;
        std::optional<QString> classifier;
        std::optional<QString> strategy;
    };

    // A load's outcome: the request's number, and the models unless it was skipped.
    struct Loaded {
        std::uint64_t request = 0;
        std::optional<ModelsManager::LoadedModels> models;
    };

    explicit ModelLoadQueue(ModelsManager manager);
    // Waits for the job under way; jobs that have not started are dropped.
    ~ModelLoadQueue();

    ModelLoadQueue(const ModelLoadQueue &) = delete;
    ModelLoadQueue &operator=(const ModelLoadQueue &) = delete;

    // The futures finish on the worker thread; callers continue on their own
    // thread with QFuture::then(context, …).
    QFuture<Loaded> load(const Paths &paths);
    QFuture<Expected<QString>> install(const QString &source, ModelsManager::ModelSlot slot);

    // Drops the last references to models that are no longer used on the
    // worker: freeing a large network takes long enough to be felt on the GUI
    // thread.
    void dispose(std::vector<std::shared_ptr<const void>> models);

    // While held, loads, installs and disposals asked for wait (in order, and
    // loads keep their place among newer ones) until `release`. The futures of
    // work still held when the queue goes are left unfinished, like those of
    // work that never started.
    void hold();
    void release();
    bool isHeld() const { return m_held; }

    // Whether `request` is the newest load asked for.
    bool isLatestLoad(std::uint64_t request) const { return request == m_latestLoad.load(); }
    const ModelsManager &manager() const { return m_manager; }

private:
    void start(std::function<void()> job);

    const ModelsManager m_manager;
    std::atomic<std::uint64_t> m_latestLoad{0};
    bool m_held = false;
    std::vector<std::function<void()>> m_heldJobs;
    QThreadPool m_worker;
};

} // namespace quorvel
