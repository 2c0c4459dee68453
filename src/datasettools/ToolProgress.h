#pragma once

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <memory>

namespace quorvel {

// What a tool's file work reports while it runs on a worker: how far it has
// come, at most every 50 ms, and whether it has been asked to stop (the screen
// is going away). A default ToolProgress reports nowhere and never stops.
class ToolProgress {
public:
    using Report = std::function<void(int done, int total)>;

    ToolProgress() = default;
    ToolProgress(Report report, std::shared_ptr<const std::atomic<bool>> stop);

    // Always passes on the first and the last step.
    void report(int done, int total);
    bool stopRequested() const { return m_stop && m_stop->load(); }

private:
    Report m_report;
    std::shared_ptr<const std::atomic<bool>> m_stop;
    QElapsedTimer m_sinceReport;
};

} // namespace quorvel
