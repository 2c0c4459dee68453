/*
 * Limits the pool to one thread and ties its life to this object.
 */
#include "datasettools/ToolWorker.h"

namespace quorvel {

ToolWorker::ToolWorker(QObject *parent) : QObject(parent) { m_pool.setMaxThreadCount(1); }

ToolWorker::~ToolWorker()
{
    // Set before waiting, so that a job polling the flag can end early.
    m_stop->store(true);
    m_pool.waitForDone();
}

void ToolWorker::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

} // namespace quorvel
