/*
 * Holds the session's observable state and owns the services that feed it. The constructor takes
 * or builds each collaborator, and the setters store a value and announce it with a signal. CPU
 * readings go from the monitor through the event queue to setCpuUsage, tagged with a subscription
 * number so that late ones can be told apart. Log lines go from appendLog into the buffer, whose
 * batches reach the current handler through forwardLogBatch.
 */
#include "session/PokerLogViewModel.h"

#include "services/system/CPUMonitor.h"
#include "services/capture/CaptureService.h"
#include "services/export/LiveExportService.h"
#include "services/capture/DesktopCaptureSource.h"

#include <QPointer>

namespace quorvel {

namespace {

// The fallback for m_makeCaptureService when the dependencies bring no maker. Every call builds a
// fresh service around a fresh capture source; only the engine factory is shared with the caller.
std::unique_ptr<CaptureServiceProtocol> makeDesktopCaptureService(std::shared_ptr<OCREngineFactory> engineFactory,
                                                              const OCRROIConfig &roi, const OCREngineModels &models,
                                                              const OCRThresholds &thresholds)
{
    // Its own screen-capture manager: the screen keeps another one for listing displays.
    auto manager = std::make_shared<DesktopCaptureSource>();
    return std::make_unique<CaptureService>(std::move(manager), std::move(engineFactory), roi, models, thresholds);
}

} // namespace

// Passes empty Dependencies, so the other constructor falls back to its own scheduler, capture
// maker, one-second unit and /proc/stat.
PokerLogViewModel::PokerLogViewModel(QObject *parent) : PokerLogViewModel(Dependencies{}, parent) {}

// Members are initialised in the order the class declares them, not in the order written here:
// m_scheduler has to come before the coalescer and the log buffer, and m_modelsManager before
// m_modelQueue, which works on its own copy of the manager. The log buffer is a QObject child, so
// it is deleted after the members are gone; it holds its own share of the scheduler, which its
// destructor may still call. A zero or negative autoCaptureSecond becomes one second.
PokerLogViewModel::PokerLogViewModel(Dependencies dependencies, QObject *parent)
    : QObject(parent),
      m_scheduler(dependencies.scheduler ? std::move(dependencies.scheduler) : SessionScheduler::makeTimerScheduler()),
      m_makeCaptureService(dependencies.makeCaptureService ? std::move(dependencies.makeCaptureService)
                                                           : CaptureServiceMaker(makeDesktopCaptureService)),
      m_engineFactory(std::move(dependencies.engineFactory)),
      m_uiCoalescer(new UIPublishCoalescer(m_scheduler, this)),
      m_logBufferService(new LogBufferService(m_scheduler, this)),
      m_liveExportService(new LiveExportService(this)),
      m_modelsManager(dependencies.modelsRoot),
      m_modelQueue(std::make_unique<ModelLoadQueue>(m_modelsManager)),
      m_autoCaptureService(new AutoCaptureService(this, dependencies.autoCaptureSecond.count() > 0
                                                            ? dependencies.autoCaptureSecond
                                                            : std::chrono::nanoseconds(std::chrono::seconds(1)))),
      m_datasetService(std::make_unique<DatasetService>(dependencies.datasetRoot, std::move(dependencies.datasetClock))),
      m_cpuStatPath(dependencies.cpuStatPath.isEmpty() ? QStringLiteral("/proc/stat") : dependencies.cpuStatPath)
{
    // No QObject parent, since the unique_ptr is the owner. The monitor stays idle until
    // startCPUMonitoring.
    m_cpuMonitor = std::make_unique<CPUMonitor>(nullptr, m_cpuStatPath);
    // The setters serve as slots, so the service's running and busy flags are mirrored here under
    // this object's own signals.
    connect(m_autoCaptureService, &AutoCaptureService::isRunningChanged, this,
            &PokerLogViewModel::setAutoCaptureIsRunning);
    connect(m_autoCaptureService, &AutoCaptureService::isBusyChanged, this, &PokerLogViewModel::setAutoCaptureIsBusy);
}

// Connections are cut first, then the pending rebuild is cancelled, and only then is the capture
// service released. Log lines still pending are not handed over here, because the buffer's
// destructor ends its loop without a final pass. Destroying m_modelQueue afterwards blocks until
// the load or install under way has ended.
PokerLogViewModel::~PokerLogViewModel()
{
    // The capture service outlives this body briefly (members go after it): it
    // must not call back into a coordinator that is being torn down.
    for (const QMetaObject::Connection &connection : m_subscriptions)
        disconnect(connection);
    for (const QMetaObject::Connection &connection : m_serviceStatusConnections)
        disconnect(connection);
    disconnect(m_cpuConnection);
    // The scheduler is shared and may outlive this object, so a rebuild still waiting has to be
    // withdrawn.
    m_scheduler->cancel(m_rebuildTask);
    m_captureService.reset();
}

// ---- published state ----

void PokerLogViewModel::setDisplays(const std::vector<CaptureDisplay> &value)
{
    // The plain setters all pass assign a member, the new value and a signal. The compiler cannot
    // tell apart two signals of the same signature, so a copied setter needs its member and signal
    // matched by hand.
    assign(m_displays, value, &PokerLogViewModel::displaysChanged);
}

void PokerLogViewModel::setSelectedDisplayID(const std::optional<quint32> &value)
{
    assign(m_selectedDisplayID, value, &PokerLogViewModel::selectedDisplayIDChanged);
}

void PokerLogViewModel::setIsCapturing(bool value)
{
    assign(m_isCapturing, value, &PokerLogViewModel::isCapturingChanged);
}

void PokerLogViewModel::setLastPreviewImage(const QImage &value)
{
    assign(m_lastPreviewImage, value, &PokerLogViewModel::lastPreviewImageChanged);
}

void PokerLogViewModel::setLastErrorMessage(const std::optional<QString> &value)
{
    assign(m_lastErrorMessage, value, &PokerLogViewModel::lastErrorMessageChanged);
}

void PokerLogViewModel::setFps(double value)
{
    assign(m_fps, value, &PokerLogViewModel::fpsChanged);
}

void PokerLogViewModel::setTargetWidth(double value)
{
    assign(m_targetWidth, value, &PokerLogViewModel::targetWidthChanged);
}

void PokerLogViewModel::setLastRecognitionHot(const std::optional<RecognitionResult> &value)
{
    assign(m_lastRecognitionHot, value, &PokerLogViewModel::lastRecognitionHotChanged);
}

void PokerLogViewModel::setLastRecognition(const std::optional<RecognitionResult> &value)
{
    assign(m_lastRecognition, value, &PokerLogViewModel::lastRecognitionChanged);
}

void PokerLogViewModel::setDisplayedPlayers(const std::vector<PlayerInfo> &value)
{
    assign(m_displayedPlayers, value, &PokerLogViewModel::displayedPlayersChanged);
}

void PokerLogViewModel::setDisplayedBoardCards(const std::vector<Card> &value)
{
    assign(m_displayedBoardCards, value, &PokerLogViewModel::displayedBoardCardsChanged);
}

void PokerLogViewModel::setDisplayedPot(const std::optional<QString> &value)
{
    assign(m_displayedPot, value, &PokerLogViewModel::displayedPotChanged);
}

void PokerLogViewModel::setTilesRefreshInterval(double value)
{
    assign(m_tilesRefreshInterval, value, &PokerLogViewModel::tilesRefreshIntervalChanged);
}

void PokerLogViewModel::setFullConfig(const OCRROIConfig &value)
{
    // Read before assign overwrites m_fullConfig. Going from 6 slots to 9 emits
    // roiOverlayItemsChanged; moving a rectangle among 6 slots does not, and the overlay keeps its
    // items.
    const std::size_t slotsBefore = m_fullConfig.playerSlots.size();
    assign(m_fullConfig, value, &PokerLogViewModel::fullConfigChanged);
    // Player items address their slot by index: after a change of the slot count
    // the overlay must take a fresh set.
    if (m_fullConfig.playerSlots.size() != slotsBefore)
        emit roiOverlayItemsChanged();
}

void PokerLogViewModel::setSelectedROIId(const std::optional<QString> &value)
{
    assign(m_selectedROIId, value, &PokerLogViewModel::selectedROIIdChanged);
}

void PokerLogViewModel::setExclusiveEdit(bool value)
{
    assign(m_exclusiveEdit, value, &PokerLogViewModel::exclusiveEditChanged);
}

void PokerLogViewModel::setAvailablePresets(const std::vector<ROIProfile> &value)
{
    assign(m_availablePresets, value, &PokerLogViewModel::availablePresetsChanged);
}

void PokerLogViewModel::setSelectedPresetName(const std::optional<QString> &value)
{
    assign(m_selectedPresetName, value, &PokerLogViewModel::selectedPresetNameChanged);
}

void PokerLogViewModel::setIsPresetPopoverPresented(bool value)
{
    assign(m_isPresetPopoverPresented, value, &PokerLogViewModel::isPresetPopoverPresentedChanged);
}

void PokerLogViewModel::setPlayersCount(int value)
{
    // Changes the number alone; the slots in m_fullConfig are not added or removed here.
    assign(m_playersCount, value, &PokerLogViewModel::playersCountChanged);
}

void PokerLogViewModel::setIsApplyingPreset(bool value)
{
    assign(m_isApplyingPreset, value, &PokerLogViewModel::isApplyingPresetChanged);
}

void PokerLogViewModel::setLiveExportEnabled(bool value)
{
    // Records the choice only; this setter does not itself start or stop the export service.
    assign(m_liveExportEnabled, value, &PokerLogViewModel::liveExportEnabledChanged);
}

void PokerLogViewModel::setLiveExportURL(const QString &value)
{
    assign(m_liveExportURL, value, &PokerLogViewModel::liveExportURLChanged);
}

void PokerLogViewModel::setLiveExportInterval(double value)
{
    assign(m_liveExportInterval, value, &PokerLogViewModel::liveExportIntervalChanged);
}

void PokerLogViewModel::setLiveExportIsRunning(bool value)
{
    assign(m_liveExportIsRunning, value, &PokerLogViewModel::liveExportIsRunningChanged);
}

void PokerLogViewModel::setLastLiveExportError(const std::optional<QString> &value)
{
    assign(m_lastLiveExportError, value, &PokerLogViewModel::lastLiveExportErrorChanged);
}

void PokerLogViewModel::setAutoCaptureEnabled(bool value)
{
    assign(m_autoCaptureEnabled, value, &PokerLogViewModel::autoCaptureEnabledChanged);
}

void PokerLogViewModel::setAutoCaptureInterval(double value)
{
    assign(m_autoCaptureInterval, value, &PokerLogViewModel::autoCaptureIntervalChanged);
}

void PokerLogViewModel::setAutoCaptureIsRunning(bool value)
{
    // Reached from the service's isRunningChanged. Calling it directly changes the mirrored flag,
    // not the service.
    assign(m_autoCaptureIsRunning, value, &PokerLogViewModel::autoCaptureIsRunningChanged);
}

void PokerLogViewModel::setAutoCaptureIsBusy(bool value)
{
    assign(m_autoCaptureIsBusy, value, &PokerLogViewModel::autoCaptureIsBusyChanged);
}

void PokerLogViewModel::setCpuUsage(double value)
{
    // Readings from the monitor arrive already clamped to 0…1, so no limit is applied here.
    assign(m_cpuUsage, value, &PokerLogViewModel::cpuUsageChanged);
}

void PokerLogViewModel::setLastLogLine(const QString &value)
{
    assign(m_lastLogLine, value, &PokerLogViewModel::lastLogLineChanged);
}

void PokerLogViewModel::setTextIoU(double value)
{
    // Passed on as given, here and in the threshold setters that follow, so keeping the number in
    // range is up to the caller.
    assign(m_textIoU, value, &PokerLogViewModel::textIoUChanged);
}

void PokerLogViewModel::setTextCenterMaxDist(double value)
{
    assign(m_textCenterMaxDist, value, &PokerLogViewModel::textCenterMaxDistChanged);
}

void PokerLogViewModel::setDetMinConfPlayer(double value)
{
    assign(m_detMinConfPlayer, value, &PokerLogViewModel::detMinConfPlayerChanged);
}

void PokerLogViewModel::setDetMinConfBoard(double value)
{
    assign(m_detMinConfBoard, value, &PokerLogViewModel::detMinConfBoardChanged);
}

void PokerLogViewModel::setDetMinConfPot(double value)
{
    assign(m_detMinConfPot, value, &PokerLogViewModel::detMinConfPotChanged);
}

void PokerLogViewModel::setTextZoneDetMinConf(double value)
{
    assign(m_textZoneDetMinConf, value, &PokerLogViewModel::textZoneDetMinConfChanged);
}

void PokerLogViewModel::setClsMinConf(double value)
{
    assign(m_clsMinConf, value, &PokerLogViewModel::clsMinConfChanged);
}

void PokerLogViewModel::setClsBackMinConf(double value)
{
    assign(m_clsBackMinConf, value, &PokerLogViewModel::clsBackMinConfChanged);
}

void PokerLogViewModel::setDatasetUsesML(bool value)
{
    assign(m_datasetUsesML, value, &PokerLogViewModel::datasetUsesMLChanged);
}

void PokerLogViewModel::setSaveCardCrops(bool value)
{
    assign(m_saveCardCrops, value, &PokerLogViewModel::saveCardCropsChanged);
}

void PokerLogViewModel::setRoiCollapsed(bool value)
{
    assign(m_roiCollapsed, value, &PokerLogViewModel::roiCollapsedChanged);
}

void PokerLogViewModel::setPlayersCollapsed(bool value)
{
    assign(m_playersCollapsed, value, &PokerLogViewModel::playersCollapsedChanged);
}

void PokerLogViewModel::setBoardCollapsed(bool value)
{
    assign(m_boardCollapsed, value, &PokerLogViewModel::boardCollapsedChanged);
}

void PokerLogViewModel::setLogCollapsed(bool value)
{
    assign(m_logCollapsed, value, &PokerLogViewModel::logCollapsedChanged);
}

void PokerLogViewModel::setRecommendationCollapsed(bool value)
{
    assign(m_recommendationCollapsed, value, &PokerLogViewModel::recommendationCollapsedChanged);
}

void PokerLogViewModel::setPreviewCollapsed(bool value)
{
    assign(m_previewCollapsed, value, &PokerLogViewModel::previewCollapsedChanged);
}

// Model and info are both stored before the one signal, so a listener never sees a new model with
// old info. The signal goes out even when the same model is set again. The old reference is
// dropped on the calling thread; to have a large network freed on the worker, keep a reference
// beforehand and give it to ModelLoadQueue::dispose.
void PokerLogViewModel::setPlayerDetector(std::shared_ptr<const CardDetectorProtocol> model,
                                          ModelsManager::ModelInfo info)
{
    m_customPlayerDetector = std::move(model);
    m_playerModelInfo = std::move(info);
    emit playerModelSlotChanged();
}

// Leaves the validity as it was: after a swap the caller sets it through setBoardModelValidity.
void PokerLogViewModel::setBoardDetector(std::shared_ptr<const CardDetectorProtocol> model,
                                         ModelsManager::ModelInfo info)
{
    m_customBoardDetector = std::move(model);
    m_boardModelInfo = std::move(info);
    emit boardModelSlotChanged();
}

void PokerLogViewModel::setClassifier(std::shared_ptr<const CardClassifierProtocol> model,
                                      ModelsManager::ModelInfo info)
{
    m_customClassifier = std::move(model);
    m_classifierModelInfo = std::move(info);
    // Emitted last, since a directly connected listener runs inside this call and may read both
    // members.
    emit classifierModelSlotChanged();
}

// EngineConfigSnapshot has no field for this model, so swapping it leaves a snapshot unchanged.
void PokerLogViewModel::setStrategyEngine(std::shared_ptr<const XGBoostStrategyEngine> model,
                                          ModelsManager::ModelInfo info)
{
    m_customStrategyEngine = std::move(model);
    m_strategyModelInfo = std::move(info);
    emit strategyModelSlotChanged();
}

void PokerLogViewModel::setPlayerModelValidity(ModelValidity value)
{
    // Shares its signal with setPlayerDetector, so a listener has to read model, info and validity
    // again, whichever of them changed. The other three slots work alike.
    assign(m_playerModelValidity, value, &PokerLogViewModel::playerModelSlotChanged);
}

void PokerLogViewModel::setBoardModelValidity(ModelValidity value)
{
    assign(m_boardModelValidity, value, &PokerLogViewModel::boardModelSlotChanged);
}

void PokerLogViewModel::setClassifierModelValidity(ModelValidity value)
{
    assign(m_classifierModelValidity, value, &PokerLogViewModel::classifierModelSlotChanged);
}

void PokerLogViewModel::setStrategyModelValidity(ModelValidity value)
{
    assign(m_strategyModelValidity, value, &PokerLogViewModel::strategyModelSlotChanged);
}

// ---- CPU monitoring ----

void PokerLogViewModel::startCPUMonitoring()
{
    // Without this, a second start would leave two connections and deliver each change twice.
    disconnect(m_cpuConnection);
    // Disconnecting does not recall values already in the event queue, so each carries the number
    // of its subscription. A first start takes 1, a stop moves the counter to 2 and the next start
    // takes 3: a leftover value tagged 1 no longer matches and is dropped.
    const std::uint64_t subscription = ++m_cpuSubscription;
    QPointer<PokerLogViewModel> self(this);
    auto deliver = [self, subscription](double usage) {
        if (self && self->m_cpuSubscription == subscription)
            self->setCpuUsage(usage);
    };
    // Delivered through the event queue, current value first, then every change.
    m_cpuConnection = connect(m_cpuMonitor.get(), &CPUMonitor::cpuUsageChanged, this, deliver, Qt::QueuedConnection);
    // Needed because the monitor signals only when its value changes, so a steady load would
    // otherwise stay unannounced. The usage is captured now and queued ahead of later readings.
    QMetaObject::invokeMethod(this, [deliver, usage = m_cpuMonitor->cpuUsage()] { deliver(usage); },
                              Qt::QueuedConnection);
    // Takes a priming sample without emitting; the first measured load can follow one period
    // later, after 1000 ms.
    m_cpuMonitor->start();
}

void PokerLogViewModel::stopCPUMonitoring()
{
    // The monitor has no stop of its own: it samples until it is destroyed, so an
    // idle one takes its place.
    m_cpuMonitor = std::make_unique<CPUMonitor>(nullptr, m_cpuStatPath);
    disconnect(m_cpuConnection);
    ++m_cpuSubscription; // values already queued are dropped
    setCpuUsage(0);
}

// ---- the log ----

void PokerLogViewModel::forwardLogBatch(const QStringList &lines)
{
    // With no handler the batch is lost, not put back: the buffer has already emptied its pending
    // list by the time it calls the flush.
    if (lines.isEmpty() || !m_logFlushHandler)
        return;
    // Copied: the handler may replace itself.
    const LogBufferService::Flush handler = m_logFlushHandler;
    handler(lines);
}

// Makes a flush that looks up m_logFlushHandler for each batch instead of binding it, so a handler
// exchanged while the loop runs gets the next batch. The QPointer turns a call after this object's
// end into a no-op.
LogBufferService::Flush PokerLogViewModel::logBatchForwarder()
{
    return [self = QPointer<PokerLogViewModel>(this)](const QStringList &lines) {
        if (self)
            self->forwardLogBatch(lines);
    };
}

void PokerLogViewModel::stopLogFlushing()
{
    // Schedules the final pass for a later turn of the event loop, after the handler below has
    // been cleared. If the loop's flush is the forwarder, the remaining lines go to whichever
    // handler is set by then, and are dropped when there is none.
    m_logBufferService->stop();
    m_logFlushHandler = nullptr;
}

void PokerLogViewModel::appendLog(const QString &line)
{
    // Lines added while no loop runs are kept, and go out with the first pass of the next loop.
    // m_lastLogLine is not updated here.
    m_logBufferService->append(line);
}

} // namespace quorvel
