/*
 * Records what the coordinator asks of its capture service and lets a test decide when and how a
 * start ends. Each start() leaves a promise in heldStarts, and completeStart() resolves it by
 * index, so held starts can end in whatever order the test picks. Changes to the running flag go
 * through setRunning(), which stores the value before it emits, so a slot that asks isRunning()
 * sees the new state.
 */
#pragma once

#include "services/capture/CaptureServiceProtocol.h"

#include <QPromise>
#include <QFuture>

#include <memory>
#include <vector>

namespace quorvel::test {

// A capture service the test drives: starts finish at once with `startOutcome`,
// or wait until completeStart() when `holdStarts` is set; results and previews
// are emitted by hand. Like the real service, a successful start raises the
// running flag before its future finishes.
class FakeCaptureService : public CaptureServiceProtocol {
    Q_OBJECT
public:
    struct ConfigCall {
        OCRROIConfig roi;
        OCREngineModels models;
        OCRThresholds thresholds;
    };

    FakeCaptureService(const OCRROIConfig &roi, const OCREngineModels &models, const OCRThresholds &thresholds)
        : created{roi, models, thresholds}
    {
    }

    bool isRunning() const override { return running; }

    QFuture<Expected<void>> start(const CaptureDisplay &source, bool isWindow, int targetWidth, double fps) override
    {
        ++startCalls;
        lastSource = source;
        lastIsWindow = isWindow;
        lastTargetWidth = targetWidth;
        lastFps = fps;
        auto promise = std::make_shared<QPromise<Expected<void>>>();
        promise->start();
        QFuture<Expected<void>> future = promise->future();
        // Stored before the check below, so the index size() - 1 names this start's own promise
        // whether it ends now or later.
        heldStarts.push_back(promise);
        if (!holdStarts)
            completeStart(heldStarts.size() - 1, startOutcome);
        return future;
    }

    void completeStart(std::size_t index, const Expected<void> &outcome)
    {
        // A failed outcome leaves the running flag as it was and emits nothing.
        if (outcome)
            setRunning(true);
        heldStarts.at(index)->addResult(outcome);
        heldStarts.at(index)->finish();
    }

    void stop() override
    {
        ++stopCalls;
        setRunning(false);
    }

    void updateConfig(const OCRROIConfig &roi, const OCREngineModels &models,
                      const OCRThresholds &thresholds) override
    {
        configCalls.push_back(ConfigCall{roi, models, thresholds});
    }

    void setRunning(bool value)
    {
        running = value;
        emit isRunningPublisher(value);
    }

    ConfigCall created;
    std::vector<ConfigCall> configCalls;
    bool running = false;
    bool holdStarts = false;
    Expected<void> startOutcome;
    std::vector<std::shared_ptr<QPromise<Expected<void>>>> heldStarts;
    int startCalls = 0;
    int stopCalls = 0;
    CaptureDisplay lastSource;
    // Begins as true, so a test that expects false also proves that start() wrote it.
    bool lastIsWindow = true;
    int lastTargetWidth = 0;
    double lastFps = 0;
};

} // namespace quorvel::test
