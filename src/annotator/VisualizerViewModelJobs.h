#pragma once

// How the controller runs work off the GUI thread; included only by its own
// source files.
#include "annotator/VisualizerViewModel.h"

#include <QtConcurrent>

#include <type_traits>

namespace quorvel {

// Runs `work` on `pool` and then `apply` with its result on the GUI thread,
// followed by changed(). Nothing is applied once the controller is gone.
template <class Work, class Apply>
void VisualizerViewModel::runFileJob(QThreadPool &pool, Work work, Apply apply)
{
    using Result = std::invoke_result_t<Work>;
    ++m_pendingJobs;
    QtConcurrent::run(&pool, std::move(work)).then(this, [this, apply = std::move(apply)](QFuture<Result> done) mutable {
        --m_pendingJobs;
        apply(done.takeResult());
        emit changed();
    });
}

} // namespace quorvel
