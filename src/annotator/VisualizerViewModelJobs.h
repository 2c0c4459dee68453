#pragma once

// How the controller runs work off the GUI thread; included only by its own
// source files.
#include "annotator/VisualizerViewModel.h"

#include <QtConcurrent>

#include <type_traits>

namespace quorvel {

// Runs `work` on `pool` and then `apply` with its result on the GUI thread,
// followed by changed(). Nothing is applied once the controller is gone.
//
// The result always waits for the event loop. A job that ends before its
// continuation is attached would otherwise be applied at once, inside the call
// that started it, before that caller has done what follows (a batch tool that
// reloads the open manifest and then waits for the reload would wait forever).
template <class Work, class Apply>
void VisualizerViewModel::runFileJob(QThreadPool &pool, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work>;
    ++m_pendingJobs;
    QtConcurrent::run(&pool, std::move(work)).then(this, [this, apply = std::move(apply)](QFuture<Result> done) mutable {
        QMetaObject::invokeMethod(
            this,
            [this, apply = std::move(apply), done]() mutable {
                --m_pendingJobs;
                apply(done.takeResult());
                emit changed();
            },
            Qt::QueuedConnection);
    });
}

} // namespace quorvel
