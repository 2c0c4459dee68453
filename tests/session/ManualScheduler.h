#pragma once

#include "session/SessionScheduler.h"

#include <QPointer>

#include <algorithm>
#include <vector>

namespace quorvel::test {

// A SessionScheduler whose clock moves only when the test says so. Calls run in
// the order of their due time, then of scheduling, each with the clock set to
// its due time; calls scheduled while advancing run in the same advance when due.
class ManualScheduler : public SessionScheduler {
public:
    CallId schedule(std::chrono::nanoseconds delay, QObject *context, std::function<void()> call) override
    {
        const CallId id = m_nextId++;
        m_calls.push_back(Call{id, m_now + std::max(delay, std::chrono::nanoseconds(0)), context, std::move(call)});
        return id;
    }

    void cancel(CallId id) override
    {
        std::erase_if(m_calls, [id](const Call &call) { return call.id == id; });
    }

    void advance(std::chrono::nanoseconds step)
    {
        const std::chrono::nanoseconds target = m_now + step;
        for (;;) {
            auto next = std::min_element(m_calls.begin(), m_calls.end(), [](const Call &a, const Call &b) {
                return a.due != b.due ? a.due < b.due : a.id < b.id;
            });
            if (next == m_calls.end() || next->due > target)
                break;
            Call call = std::move(*next);
            m_calls.erase(next);
            m_now = call.due;
            if (call.context)
                call.call();
        }
        m_now = target;
    }

    // Runs what is due now (the calls made "for a later turn").
    void runDue() { advance(std::chrono::nanoseconds(0)); }

    std::chrono::nanoseconds now() const { return m_now; }
    std::size_t pendingCalls() const { return m_calls.size(); }

private:
    struct Call {
        CallId id;
        std::chrono::nanoseconds due;
        QPointer<QObject> context;
        std::function<void()> call;
    };

    std::vector<Call> m_calls;
    std::chrono::nanoseconds m_now{0};
    CallId m_nextId = 1;
};

} // namespace quorvel::test
