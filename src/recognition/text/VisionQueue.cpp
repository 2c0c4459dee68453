#include "recognition/text/VisionQueue.h"

#include <tesseract/baseapi.h>

#include <opencv2/core/utility.hpp>
#include <pthread.h>

#include <cstdlib>
#include <exception>

namespace quorvel {

namespace {

thread_local bool t_isVisionWorker = false;

} // namespace

class VisionQueue::Worker final : public VisionWorkerContext {
public:
    Expected<tesseract::TessBaseAPI *> textRecognizer() override
    {
        if (!m_initError.isEmpty())
            return makeError(m_initError);
        if (m_api)
            return m_api.get();
        auto api = std::make_unique<tesseract::TessBaseAPI>();
        // Dictionaries would "correct" names and amounts into English words, and
        // they can only be switched off when the engine is created.
        std::vector<std::string> names{"load_system_dawg", "load_freq_dawg"};
        std::vector<std::string> values{"0", "0"};
        if (api->Init(QUORVEL_TESSDATA_DIR, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
            m_initError = QStringLiteral(
                "Text recognition is unavailable: Tesseract could not load its English data (\"eng\"). "
                "Install the tesseract-ocr-eng package.");
            return makeError(m_initError);
        }
        // Images arrive already dark-on-light; Tesseract's own inverted retry of
        // doubtful lines would cost about as much again as the first reading.
        api->SetVariable("tessedit_do_invert", "0");
        m_api = std::move(api);
        // Tesseract keeps its dictionaries in a process-wide cache that is torn
        // down at exit and complains about every engine still alive then; a
        // handler registered after that cache exists runs before it goes.
        static std::once_flag registered;
        std::call_once(registered, [] { std::atexit(&VisionQueue::stopAtExit); });
        return m_api.get();
    }

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    QString m_initError;
};

VisionQueue &VisionQueue::shared()
{
    static VisionQueue *queue = new VisionQueue;
    return *queue;
}

void VisionQueue::prepare()
{
    shared();
}

VisionQueue::VisionQueue()
{
    // OpenCV's own pool would start a thread per core for every parallel loop and
    // keep them spinning between loops; on crops this small that is pure waste
    // (thousands of yields a frame). Each reader runs its OpenCV work itself.
    cv::setNumThreads(1);
    for (int index = 0; index < maxConcurrentOperations; ++index)
        m_threads.emplace_back([this, index] { runWorker(index); });
}

bool VisionQueue::isWorkerThread()
{
    return t_isVisionWorker;
}

void VisionQueue::runWorker(int index)
{
    t_isVisionWorker = true;
    const std::string threadName = "VisionOCR-" + std::to_string(index + 1);
    pthread_setname_np(pthread_self(), threadName.c_str());

    Worker worker;
    // The engine is made now rather than by the first reading: creating one takes
    // longer than reading a whole frame, and the pool starts with the
    // application, so it is ready before capture starts.
    worker.textRecognizer();
    for (;;) {
        std::unique_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_stopping)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
            ++m_running;
        }
        Expected<void> result;
        try {
            result = job->work(worker);
        } catch (const std::exception &error) {
            result = makeError(QStringLiteral("Recognition failed: %1").arg(QString::fromLocal8Bit(error.what())));
        } catch (...) {
            result = makeError(QStringLiteral("Recognition failed with an unknown error."));
        }
        {
            std::lock_guard lock(m_mutex);
            --m_running;
        }
        job->done.set_value(std::move(result));
    }
}

Expected<void> VisionQueue::perform(WorkItem work)
{
    if (t_isVisionWorker)
        return makeError(QStringLiteral("Recognition was requested from inside the recognition pool, "
                                        "which would wait for itself."));
    auto job = std::make_unique<Job>();
    job->work = std::move(work);
    std::future<Expected<void>> done = job->done.get_future();
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return makeError(QStringLiteral("Recognition is shutting down."));
        m_jobs.push_back(std::move(job));
    }
    m_wake.notify_one();
    return done.get();
}

void VisionQueue::stopAtExit()
{
    VisionQueue &queue = shared();
    if (isWorkerThread())
        return; // exit() from inside a work item: the workers cannot be waited for
    std::deque<std::unique_ptr<Job>> abandoned;
    {
        std::lock_guard lock(queue.m_mutex);
        queue.m_stopping = true;
        abandoned.swap(queue.m_jobs);
    }
    queue.m_wake.notify_all();
    for (const auto &job : abandoned)
        job->done.set_value(makeError(QStringLiteral("Recognition is shutting down.")));
    // Each worker finishes the item it is running, then ends and frees its engine.
    for (std::thread &thread : queue.m_threads)
        thread.join();
}

int VisionQueue::runningCount() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

int VisionQueue::waitingCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_jobs.size());
}

} // namespace quorvel
