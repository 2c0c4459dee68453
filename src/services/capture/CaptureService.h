#pragma once

#include "recognition/engine/OCREngineFactory.h"
#include "services/capture/CaptureServiceProtocol.h"
#include "services/capture/ScreenCaptureSource.h"

#include <QThreadPool>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

namespace quorvel {

// Runs the live pipeline: takes frames from a capture source's stream, publishes
// a preview at most every 0.2 s and hands a frame to the recognition engine when
// none is running and 0.1 s have passed since the last one ended. Lives on the
// main thread; recognition runs on the service's own worker thread, one at a time.
//
// The frame loop is driven by the stream's notices. While a recognition runs the
// loop takes no frames; the stream's one-frame mailbox keeps only the newest, so a
// slow engine leaves no backlog. Each start opens a new, numbered loop: whatever
// an older loop reports afterwards (a late result, its stream's end) is dropped.
class CaptureService : public CaptureServiceProtocol {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds minInferenceInterval{100};
    static constexpr std::chrono::milliseconds minPreviewInterval{200};

    CaptureService(std::shared_ptr<ScreenCaptureSource> captureManager, std::shared_ptr<OCREngineFactory> engineFactory,
                   const OCRROIConfig &roi, const OCREngineModels &models, const OCRThresholds &thresholds,
                   QObject *parent = nullptr);
    // Ends the stream; waits for a recognition that is still running.
    ~CaptureService() override;

    bool isRunning() const override { return m_isRunning; }
    QFuture<Expected<void>> start(const CaptureDisplay &source, bool isWindow, int targetWidth, double fps) override;
    void stop() override;
    void updateConfig(const OCRROIConfig &roi, const OCREngineModels &models, const OCRThresholds &thresholds) override;

    const OCRROIConfig &currentROI() const { return m_currentROI; }
    const OCREngineModels &currentModels() const { return m_currentModels; }
    const OCRThresholds &currentThresholds() const { return m_currentThresholds; }

private:
    using Clock = std::chrono::steady_clock;

    void setRunning(bool running);
    void endStream();
    void handleFrames(std::uint64_t loop);
    // `result` is the engine's error when it threw: the frame gives no result.
    void recognitionEnded(std::uint64_t loop, const Expected<RecognitionResult> &result);

    std::shared_ptr<ScreenCaptureSource> m_captureManager;
    std::shared_ptr<OCREngineFactory> m_engineFactory;
    std::shared_ptr<RecognitionEngine> m_currentEngine;
    OCRROIConfig m_currentROI;
    OCREngineModels m_currentModels;
    OCRThresholds m_currentThresholds;
    bool m_isRunning = false;

    std::shared_ptr<FrameStream> m_stream; // the current loop's frames
    std::uint64_t m_loop = 0;              // the current loop's number; bumped when a loop ends
    std::uint64_t m_operation = 0;         // bumped by every start and stop
    std::optional<Clock::time_point> m_lastInferenceTime; // none = the distant past
    std::optional<Clock::time_point> m_lastPreviewTime;
    bool m_inferenceInProgress = false;
    bool m_engineFailureLogged = false; // once per capture session

    QThreadPool m_recognitionThread; // one thread; never the shared vision pool
};

} // namespace quorvel
