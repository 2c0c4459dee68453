#pragma once

#include "datasettools/ToolProgress.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent>

#include <atomic>
#include <memory>

namespace quorvel {

// Runs a tool's file work on a thread of its own, one job at a time, so the
// window stays responsive while a folder is scanned. Progress and the result
// come back to the GUI thread in the order they were made; the result is
// applied before the worker counts as idle again.
class ToolWorker : public QObject {
    Q_OBJECT

public:
    explicit ToolWorker(QObject *parent = nullptr);
    // Asks a running job to stop and waits for it, so nothing is left half written
    // by a job nobody will hear from.
    ~ToolWorker() override;

    bool isBusy() const { return m_busy; }

    // Starts `work(ToolProgress &)` on the worker and then `apply(result)` on the
    // GUI thread. Refused (false) while another job runs.
    template <class Work, class Apply>
    bool run(Work work, Apply apply)
    {
        if (m_busy)
            return false;
        setBusy(true);
        QPointer<ToolWorker> self(this);
        ToolProgress progress(
            [self](int done, int total) {
                QMetaObject::invokeMethod(
                    self.data(), [self, done, total] {
                        if (self)
                            emit self->progressed(done, total);
                    },
                    Qt::QueuedConnection);
            },
            m_stop);
        using Result = std::invoke_result_t<Work, ToolProgress &>;
        // The result is always posted, like the progress before it: a continuation
        // attached to a job that has already ended would otherwise run inside this
        // call, before the caller has marked its job as started and ahead of the
        // job's progress.
        auto pending = std::make_shared<Apply>(std::move(apply));
        QtConcurrent::run(&m_pool, [work = std::move(work), progress]() mutable { return work(progress); })
            .then([self, pending](QFuture<Result> done) {
                auto result = std::make_shared<Result>(done.takeResult());
                QMetaObject::invokeMethod(
                    self.data(), [self, pending, result] {
                        if (!self)
                            return;
                        (*pending)(std::move(*result));
                        self->setBusy(false);
                    },
                    Qt::QueuedConnection);
            });
        return true;
    }

signals:
    void busyChanged(bool busy);
    // How far the running job has come (items done of total).
    void progressed(int done, int total);

private:
    void setBusy(bool busy);

    QThreadPool m_pool;
    std::shared_ptr<std::atomic<bool>> m_stop = std::make_shared<std::atomic<bool>>(false);
    bool m_busy = false;
};

} // namespace quorvel
