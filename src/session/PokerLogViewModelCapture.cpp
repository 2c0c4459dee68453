// Capture control and the result flow: the start/stop toggle, the capture
// service's preview and result streams, the log summary of each result and the
// throttled copy the views draw from.

#include "session/PokerLogViewModel.h"

#include "services/capture/CaptureError.h"
#include "session/RecognitionEquality.h"

#include <QPointer>

#include <cmath>
#include <limits>

namespace quorvel {

namespace {

// Toward zero; values the capture panel cannot produce (not finite, beyond int)
// are held to the int range rather than being undefined.
int truncatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

const QString kCaptureStopped = QStringLiteral("Capture stopped");
const QString kSelectScreen = QStringLiteral("Select a screen to capture.");

} // namespace

QFuture<void> PokerLogViewModel::toggleCapture()
{
    if (m_captureStartInFlight)
        return QtFuture::makeReadyFuture(); // the start under way decides; a second one would race it
    if (m_isCapturing) {
        // The service's stop is synchronous, so there is nothing to wait for.
        stopCapture();
        return QtFuture::makeReadyFuture();
    }
    return startCapture();
}

void PokerLogViewModel::stopCapture()
{
    ++m_captureOperation; // a start still under way no longer changes the state
    m_captureStartInFlight = false;
    if (m_captureService)
        m_captureService->stop();
    endCaptureSession();
    appendLog(kCaptureStopped);
}

// Ends everything that runs beside a capture and clears what it showed.
void PokerLogViewModel::endCaptureSession()
{
    stopAutoCapture();
    stopLiveExport();
    stopUIPublishing();
    unbindCapture();
}

QFuture<void> PokerLogViewModel::startCapture()
{
    setLastErrorMessage(std::nullopt);
    const CaptureDisplay *display = nullptr;
    if (m_selectedDisplayID) {
        for (const CaptureDisplay &candidate : m_displays) {
            if (candidate.id == *m_selectedDisplayID) {
                display = &candidate;
                break;
            }
        }
    }
    if (!display) {
        appendLog(kSelectScreen);
        return QtFuture::makeReadyFuture();
    }
    const CaptureDisplay source = *display;
    prepareCaptureService();
    scheduleEngineRebuild(kEngineRebuildDelay);

    const std::uint64_t operation = ++m_captureOperation;
    m_captureStartInFlight = true;
    return m_captureService->start(source, false, truncatedInt(m_targetWidth), m_fps)
        .then(this, [this, operation](const Expected<void> &outcome) { finishCaptureStart(operation, outcome); });
}

void PokerLogViewModel::finishCaptureStart(std::uint64_t operation, const Expected<void> &outcome)
{
    if (operation != m_captureOperation)
        return; // a stop (or the screen going away) overtook this start
    m_captureStartInFlight = false;
    if (!outcome) {
        const QString message = captureStartFailureMessage(outcome.error());
        setLastErrorMessage(message);
        appendLog(message);
        return;
    }
    // Read again: the settings may have changed while the start was under way.
    appendLog(captureStartedLine(m_fps, m_targetWidth));
    if (m_captureService)
        bindCapturePublishers(m_captureService.get());
    startUIPublishing();
    startAutoCaptureIfEnabled();
}

QString PokerLogViewModel::captureStartedLine(double fps, double targetWidth)
{
    return QStringLiteral("Capture started (Screen, ") + QString::number(truncatedInt(fps)) + QStringLiteral(" FPS, width ")
        + QString::number(truncatedInt(targetWidth)) + QStringLiteral(")");
}

QString PokerLogViewModel::captureStartFailureMessage(const QString &error)
{
    // A capture error (the permission error, "Stream failed: …") is written for
    // the user and stands alone; any other text needs the context.
    if (CaptureError::isDescription(error))
        return error;
    return QStringLiteral("Failed to start capture: ") + error;
}

void PokerLogViewModel::bindCapturePublishers(CaptureServiceProtocol *service)
{
    unbindCapture();
    m_subscriptions.push_back(
        connect(service, &CaptureServiceProtocol::previewPublisher, this, &PokerLogViewModel::receivePreview));
    m_subscriptions.push_back(
        connect(service, &CaptureServiceProtocol::recognitionPublisher, this, &PokerLogViewModel::receiveRecognition));
}

void PokerLogViewModel::unbindCapture()
{
    for (const QMetaObject::Connection &connection : m_subscriptions)
        disconnect(connection);
    m_subscriptions.clear();
    setLastRecognitionHot(std::nullopt);
    setLastRecognition(std::nullopt);
    setLastPreviewImage(QImage());
}

void PokerLogViewModel::receivePreview(const QImage &image)
{
    // Images are not compared: every frame is news.
    m_lastPreviewImage = image;
    emit lastPreviewImageChanged();
}

void PokerLogViewModel::receiveRecognition(const RecognitionResult &result)
{
    setLastRecognitionHot(result);
    const QString line = summaryLine(result);
    if (sameText(line, m_lastLogLine))
        return;
    setLastLogLine(line);
    appendLog(line);
}

void PokerLogViewModel::receiveRunningState(bool running)
{
    setIsCapturing(running);
}

void PokerLogViewModel::receiveStreamFailure(const QString &description)
{
    // The stream ended by itself: the service has already stopped. What ran beside
    // it ends as on a stop, and the reason is shown like a failed start, so the
    // user can retry.
    ++m_captureOperation;
    m_captureStartInFlight = false;
    endCaptureSession();
    setLastErrorMessage(description);
    appendLog(description);
}

QString PokerLogViewModel::summaryLine(const RecognitionResult &result)
{
    QStringList parts;
    parts.append(result.message);
    if (result.table.pot)
        parts.append(QStringLiteral("Pot=") + *result.table.pot);
    if (result.table.blinds)
        parts.append(QStringLiteral("Blinds=") + *result.table.blinds);
    if (!result.players.empty()) {
        const PlayerInfo &hero = result.players.front();
        QStringList heroParts{QStringLiteral("Hero=") + hero.name};
        if (hero.stack)
            heroParts.append(QStringLiteral("stack=") + *hero.stack);
        if (hero.bet)
            heroParts.append(QStringLiteral("bet=") + *hero.bet);
        parts.append(heroParts.join(QStringLiteral(", ")));
    }
    return parts.join(QStringLiteral(" | "));
}

void PokerLogViewModel::startUIPublishing()
{
    QPointer<PokerLogViewModel> self(this);
    m_uiCoalescer->run(
        uiPublishInterval(),
        [self]() -> std::optional<RecognitionResult> {
            if (!self)
                return std::nullopt;
            return self->m_lastRecognitionHot;
        },
        [self](const RecognitionResult &result) {
            if (self)
                self->publishRecognition(result);
        });
}

void PokerLogViewModel::stopUIPublishing()
{
    m_uiCoalescer->cancel();
}

void PokerLogViewModel::publishRecognition(const RecognitionResult &result)
{
    setLastRecognition(result);
}

} // namespace quorvel
