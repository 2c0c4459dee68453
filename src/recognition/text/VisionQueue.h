#pragma once

#include "common/Expected.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace quorvel {

// What a work item may use on the worker thread that runs it. The text
// recogniser belongs to that worker: it is created when the worker starts and
// reused for every later item, because creating one costs 100–300 ms while a
// small region reads in a few milliseconds.
class VisionWorkerContext {
public:
    virtual ~VisionWorkerContext() = default;
    // The worker's Tesseract engine ("eng", LSTM, dictionaries off), or why it
    // could not be created.
    virtual Expected<tesseract::TessBaseAPI *> textRecognizer() = 0;
};

// The process-wide pool that runs all text and rectangle recognition:
// "VisionOCRService.visionQueue", at most two work items at once, the others
// waiting in order of arrival. Created on first use and never released.
//
// perform() blocks the calling thread until its item has run, so it must not be
// called from a worker of this pool: with both workers waiting on items queued
// behind them the pool would deadlock. Such a call is refused with an error
// instead. Any other thread may call it, any number at once.
class VisionQueue {
public:
    using WorkItem = std::function<Expected<void>(VisionWorkerContext &)>;

    static constexpr int maxConcurrentOperations = 2;
    static constexpr const char *name = "VisionOCRService.visionQueue";

    static VisionQueue &shared();

    // Starts the pool, whose workers then create their text engines in the
    // background; returns at once. Called at start-up so that the first frame
    // after Play does not pay for them.
    static void prepare();

    // Runs the item on a worker and returns its result; an exception escaping
    // the item becomes an error.
    Expected<void> perform(WorkItem work);

    // True on a worker thread of this pool.
    static bool isWorkerThread();

    // Items running and items waiting now; for diagnostics and tests.
    int runningCount() const;
    int waitingCount() const;

    VisionQueue(const VisionQueue &) = delete;
    VisionQueue &operator=(const VisionQueue &) = delete;

private:
    struct Job {
        WorkItem work;
        std::promise<Expected<void>> done;
    };
    class Worker;

    VisionQueue();
    ~VisionQueue() = default; // never called: the pool lives until the process ends
    void runWorker(int index);
    // Ends the workers at process exit, before Tesseract's own caches go.
    static void stopAtExit();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_jobs;
    int m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace quorvel
