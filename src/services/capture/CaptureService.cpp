#include "services/capture/CaptureService.h"

#include "services/capture/CaptureError.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrent>

#include <exception>

namespace quorvel {

Q_LOGGING_CATEGORY(lcCaptureService, "quorvel.capture.service")

namespace {

// An engine that throws (out of memory, a broken model) must not leave the loop
// waiting for a result that never comes.
Expected<RecognitionResult> recognizeGuarded(RecognitionEngine &engine, const QImage &image)
{
    try {
        return engine.recognize(image);
    } catch (const std::exception &error) {
        return makeError(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return makeError(QStringLiteral("an unknown exception"));
    }
}

} // namespace

CaptureService::CaptureService(std::shared_ptr<ScreenCaptureSource> captureManager,
                               std::shared_ptr<OCREngineFactory> engineFactory, const OCRROIConfig &roi,
                               const OCREngineModels &models, const OCRThresholds &thresholds, QObject *parent)
    : CaptureServiceProtocol(parent),
      m_captureManager(std::move(captureManager)),
      m_engineFactory(std::move(engineFactory)),
      m_currentROI(roi),
      m_currentModels(models),
      m_currentThresholds(thresholds)
{
    if (m_engineFactory)
        m_currentEngine = m_engineFactory->makeEngine(m_currentROI, m_currentModels, m_currentThresholds);
    m_recognitionThread.setMaxThreadCount(1);
    m_recognitionThread.setObjectName(QStringLiteral("CaptureService.recognition"));
}

CaptureService::~CaptureService()
{
    endStream();
    m_recognitionThread.waitForDone();
}

void CaptureService::setRunning(bool running)
{
    m_isRunning = running;
    emit isRunningPublisher(running);
}

void CaptureService::endStream()
{
    ++m_loop;
    if (m_stream) {
        m_stream->end();
        m_stream.reset();
    }
}

QFuture<Expected<void>> CaptureService::start(const CaptureDisplay &source, bool isWindow, int targetWidth, double fps)
{
    const std::uint64_t operation = ++m_operation;
    return m_captureManager->startStream(source, isWindow, targetWidth, true, fps)
        .then(this, [this, operation](Expected<std::shared_ptr<FrameStream>> started) -> Expected<void> {
            if (!started)
                return Error{started.error()};
            std::shared_ptr<FrameStream> stream = std::move(*started);
            if (operation != m_operation) {
                // A later start or a stop has taken over; this stream must not run
                // beside what it started.
                stream->end();
                return CaptureError::streamFailed(
                           QStringLiteral("the capture was stopped or restarted while it was starting"))
                    .toError();
            }
            setRunning(true);
            m_lastInferenceTime.reset();
            m_lastPreviewTime.reset();
            m_inferenceInProgress = false;
            m_engineFailureLogged = false;
            endStream();
            m_stream = std::move(stream);
            const std::uint64_t loop = m_loop;
            m_stream->setConsumer(this, [this, loop] { handleFrames(loop); });
            // A frame (or the end) may have come before the consumer was set.
            handleFrames(loop);
            return Expected<void>();
        });
}

void CaptureService::stop()
{
    ++m_operation;
    endStream();
    m_captureManager->stopStream();
    setRunning(false);
}

void CaptureService::updateConfig(const OCRROIConfig &roi, const OCREngineModels &models,
                                  const OCRThresholds &thresholds)
{
    m_currentROI = roi;
    m_currentModels = models;
    m_currentThresholds = thresholds;
    // A recognition under way keeps its own reference to the engine it started with.
    m_currentEngine = m_engineFactory ? m_engineFactory->makeEngine(m_currentROI, m_currentModels, m_currentThresholds)
                                      : nullptr;
}

void CaptureService::handleFrames(std::uint64_t loop)
{
    if (loop != m_loop || !m_stream || m_inferenceInProgress)
        return; // an older loop's notice, or a recognition that resumes the loop when it ends
    while (std::optional<QImage> frame = m_stream->take()) {
        const Clock::time_point now = Clock::now();
        const bool inferenceDue = !m_lastInferenceTime || now - *m_lastInferenceTime >= minInferenceInterval;
        const bool previewDue = !m_lastPreviewTime || now - *m_lastPreviewTime >= minPreviewInterval;
        if (!inferenceDue && !previewDue)
            continue;
        QImage image = std::move(*frame);
        if (image.isNull())
            continue; // nothing to show or read; the next frame is judged again at once
        if (previewDue) {
            m_lastPreviewTime = now;
            emit previewPublisher(image);
            if (loop != m_loop)
                return; // a listener stopped or restarted capture
        }
        if (!inferenceDue)
            continue;
        std::shared_ptr<RecognitionEngine> engine = m_currentEngine;
        if (!engine) {
            m_lastInferenceTime = Clock::now();
            continue;
        }
        m_inferenceInProgress = true;
        QtConcurrent::run(&m_recognitionThread, [engine, image] { return recognizeGuarded(*engine, image); })
            .then(this, [this, loop](const Expected<RecognitionResult> &result) { recognitionEnded(loop, result); });
        return;
    }
    if (m_stream->isOver()) {
        const std::optional<CaptureError> error = m_stream->error();
        endStream();
        setRunning(false);
        if (error)
            emit streamFailed(error->description());
    }
}

void CaptureService::recognitionEnded(std::uint64_t loop, const Expected<RecognitionResult> &result)
{
    if (loop != m_loop)
        return; // capture stopped or restarted meanwhile: the result belongs to a finished loop
    m_lastInferenceTime = Clock::now(); // from the end of the recognition, not the frame
    m_inferenceInProgress = false;
    if (result) {
        emit recognitionPublisher(*result);
    } else if (!m_engineFailureLogged) {
        // Said once: an engine that fails on every frame would flood the log.
        m_engineFailureLogged = true;
        qCWarning(lcCaptureService).noquote()
            << "The recognition engine failed; frames without a result are skipped:" << result.error();
    }
    handleFrames(loop);
}

} // namespace quorvel
