/*
 * Throttles progress reports by the time since the last one passed on, measured with a timer that
 * first starts on the first report.
 */
#include "datasettools/ToolProgress.h"

namespace quorvel {

ToolProgress::ToolProgress(Report report, std::shared_ptr<const std::atomic<bool>> stop)
    : m_report(std::move(report)), m_stop(std::move(stop))
{
}

void ToolProgress::report(int done, int total)
{
    if (!m_report)
        return;
    // With total 200, steps 0 and 200 pass at once.
    if (done > 0 && done < total && m_sinceReport.isValid() && m_sinceReport.elapsed() < 50)
        return;
    m_sinceReport.start();
    m_report(done, total);
}

} // namespace quorvel
