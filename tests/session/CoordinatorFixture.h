#pragma once

#include "FakeCaptureService.h"
#include "ManualScheduler.h"

#include "session/PokerLogViewModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace quorvel::test {

// Runs the event loop until the future has finished (at most 10 s), then once more
// so that continuations queued by its end have run.
template <class T>
bool settle(const QFuture<T> &future)
{
    QElapsedTimer clock;
    clock.start();
    while (!future.isFinished() && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QCoreApplication::processEvents();
    return future.isFinished();
}

// A detector that finds nothing; enough to fill a slot.
class NullDetector : public CardDetectorProtocol {
public:
    std::vector<DetectedRect> detect(const QImage &) const override { return {}; }
};

// A classifier that never names a card.
class NullClassifier : public CardClassifierProtocol {
public:
    CardClassification classify(const QImage &) const override { return {}; }
};

// The coordinator on a fake capture service and a hand-driven clock, with its
// model and dataset folders in a temporary folder of its own.
struct CoordinatorFixture {
    static inline const CaptureDisplay kDisplay{7, QStringLiteral("DP-1"), QRect(0, 0, 1920, 1080), true};

    QTemporaryDir folder;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::vector<FakeCaptureService *> made;
    std::unique_ptr<PokerLogViewModel> vm;

    explicit CoordinatorFixture(PokerLogViewModel::Dependencies deps = {})
    {
        deps.scheduler = scheduler;
        if (deps.modelsRoot.isEmpty())
            deps.modelsRoot = folder.filePath(QStringLiteral("models"));
        if (deps.datasetRoot.isEmpty())
            deps.datasetRoot = folder.filePath(QStringLiteral("dataset"));
        deps.makeCaptureService = [this](std::shared_ptr<OCREngineFactory>, const OCRROIConfig &roi,
                                         const OCREngineModels &models, const OCRThresholds &thresholds) {
            auto service = std::make_unique<FakeCaptureService>(roi, models, thresholds);
            made.push_back(service.get());
            return std::unique_ptr<CaptureServiceProtocol>(std::move(service));
        };
        vm = std::make_unique<PokerLogViewModel>(std::move(deps));
        vm->setDisplays({kDisplay});
        vm->setSelectedDisplayID(kDisplay.id);
    }

    FakeCaptureService *service() const { return made.empty() ? nullptr : made.front(); }
    // Lines appended and not yet flushed.
    QStringList log() const { return vm->logBufferService().pending(); }
    void clearLog()
    {
        vm->logBufferService().start(0, nullptr);
        vm->logBufferService().stop();
        scheduler->runDue();
    }
    void startCapture() { settle(vm->toggleCapture()); }
    // A preview frame from the running capture.
    void sendPreview(const QImage &image) { emit service()->previewPublisher(image); }
    // A result, then the publish period, so it becomes the shown one.
    void sendRecognition(const RecognitionResult &result)
    {
        emit service()->recognitionPublisher(result);
        scheduler->advance(std::chrono::milliseconds(130));
    }
    // Runs the pending engine rebuild.
    void runRebuild() { scheduler->advance(std::chrono::milliseconds(80)); }
};

} // namespace quorvel::test
