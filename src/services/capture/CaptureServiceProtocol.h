#pragma once

#include "common/Expected.h"
#include "recognition/cards/OCREngineModels.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRThresholds.h"
#include "recognition/types/RecognitionResult.h"
#include "services/capture/CaptureDisplay.h"

#include <QFuture>
#include <QImage>
#include <QObject>

namespace quorvel {

// The session's view of the capture service. The three publishers are signals,
// emitted on the main thread to whoever is connected at the time (no replay).
class CaptureServiceProtocol : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningPublisher)
public:
    using QObject::QObject;

    virtual bool isRunning() const = 0;

    // Starts capturing `source` at `targetWidth` pixels wide and `fps` frames a
    // second. Fails with the capture source's error text; a start that a later
    // start or stop overtakes fails too and leaves the later one in charge.
    virtual QFuture<Expected<void>> start(const CaptureDisplay &source, bool isWindow, int targetWidth,
                                          double fps) = 0;
    // Stops capturing; never fails, harmless when idle.
    virtual void stop() = 0;
    // Takes a new region configuration, models and thresholds; the next
    // recognition uses them, one already running finishes with the old ones.
    virtual void updateConfig(const OCRROIConfig &roi, const OCREngineModels &models,
                              const OCRThresholds &thresholds) = 0;

signals:
    void previewPublisher(const QImage &image);
    void recognitionPublisher(const RecognitionResult &result);
    // Every assignment of the running flag, also an unchanged one; a new listener
    // reads isRunning() first.
    void isRunningPublisher(bool running);
    // A running stream broke (the X connection was lost, a grab failed): the
    // description reads "Stream failed: " and the detail. Capture has stopped.
    void streamFailed(const QString &description);
};

} // namespace quorvel
