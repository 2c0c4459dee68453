#pragma once

#include "recognition/engine/OCREngineFactory.h"
#include "recognition/cards/OCREngineModels.h"
#include "recognition/types/OCRROIConfig.h"
#include "recognition/types/OCRThresholds.h"
#include "recognition/types/RecognitionResult.h"
#include "services/capture/CaptureDisplay.h"
#include "services/dataset/AutoCaptureService.h"
#include "services/capture/CaptureServiceProtocol.h"
#include "services/dataset/DatasetService.h"
#include "services/export/LiveExportService.h"
#include "services/models/ModelsManager.h"
#include "services/presets/ROIProfile.h"
#include "session/EngineConfigSnapshot.h"
#include "session/LogBufferService.h"
#include "session/ModelLoadQueue.h"
#include "session/ModelValidity.h"
#include "session/ROIItem.h"
#include "session/SessionScheduler.h"
#include "session/UIPublishCoalescer.h"

#include <QFuture>
#include <QImage>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quorvel {

class CPUMonitor;

// The session coordinator behind the Session screen. It owns the live pipeline's
// services, holds the whole session state as notifying properties that the views
// bind to, starts and stops capture, turns recognition results into log lines and
// a throttled shown result, and keeps the recognition engine in step with the
// edited regions, models and thresholds. Lives on the main thread: every call,
// handler and continuation runs there.
//
// Operations are grouped by topic, one source file each: PokerLogViewModel.cpp
// (construction, state, CPU monitoring, log flushing),
// PokerLogViewModelCapture.cpp (capture control and the result flow),
// PokerLogViewModelEngine.cpp (engine configuration and rebuild),
// PokerLogViewModelLiveExport.cpp, PokerLogViewModelAutoCapture.cpp,
// PokerLogViewModelModels.cpp (model reload, install and validity),
// PokerLogViewModelDataset.cpp (snapshots) and PokerLogViewModelRegions.cpp
// (overlay items, nudging and region captions).
class PokerLogViewModel final : public QObject {
    Q_OBJECT
    // capture and preview
    Q_PROPERTY(std::vector<CaptureDisplay> displays READ displays WRITE setDisplays NOTIFY displaysChanged)
    Q_PROPERTY(std::optional<quint32> selectedDisplayID READ selectedDisplayID WRITE setSelectedDisplayID NOTIFY selectedDisplayIDChanged)
    Q_PROPERTY(bool isCapturing READ isCapturing NOTIFY isCapturingChanged)
    Q_PROPERTY(QImage lastPreviewImage READ lastPreviewImage NOTIFY lastPreviewImageChanged)
    Q_PROPERTY(std::optional<QString> lastErrorMessage READ lastErrorMessage WRITE setLastErrorMessage NOTIFY lastErrorMessageChanged)
    Q_PROPERTY(double fps READ fps WRITE setFps NOTIFY fpsChanged)
    Q_PROPERTY(double targetWidth READ targetWidth WRITE setTargetWidth NOTIFY targetWidthChanged)
    // recognition and tiles
    Q_PROPERTY(std::optional<RecognitionResult> lastRecognitionHot READ lastRecognitionHot NOTIFY lastRecognitionHotChanged)
    Q_PROPERTY(std::optional<RecognitionResult> lastRecognition READ lastRecognition NOTIFY lastRecognitionChanged)
    Q_PROPERTY(std::vector<PlayerInfo> displayedPlayers READ displayedPlayers WRITE setDisplayedPlayers NOTIFY displayedPlayersChanged)
    Q_PROPERTY(std::vector<Card> displayedBoardCards READ displayedBoardCards WRITE setDisplayedBoardCards NOTIFY displayedBoardCardsChanged)
    Q_PROPERTY(std::optional<QString> displayedPot READ displayedPot WRITE setDisplayedPot NOTIFY displayedPotChanged)
    Q_PROPERTY(double tilesRefreshInterval READ tilesRefreshInterval WRITE setTilesRefreshInterval NOTIFY tilesRefreshIntervalChanged)
    // regions and presets
    Q_PROPERTY(OCRROIConfig fullConfig READ fullConfig WRITE setFullConfig NOTIFY fullConfigChanged)
    Q_PROPERTY(std::optional<QString> selectedROIId READ selectedROIId WRITE setSelectedROIId NOTIFY selectedROIIdChanged)
    Q_PROPERTY(bool exclusiveEdit READ exclusiveEdit WRITE setExclusiveEdit NOTIFY exclusiveEditChanged)
    Q_PROPERTY(std::vector<ROIProfile> availablePresets READ availablePresets WRITE setAvailablePresets NOTIFY availablePresetsChanged)
    Q_PROPERTY(std::optional<QString> selectedPresetName READ selectedPresetName WRITE setSelectedPresetName NOTIFY selectedPresetNameChanged)
    Q_PROPERTY(bool isPresetPopoverPresented READ isPresetPopoverPresented WRITE setIsPresetPopoverPresented NOTIFY isPresetPopoverPresentedChanged)
    Q_PROPERTY(int playersCount READ playersCount WRITE setPlayersCount NOTIFY playersCountChanged)
    Q_PROPERTY(bool isApplyingPreset READ isApplyingPreset WRITE setIsApplyingPreset NOTIFY isApplyingPresetChanged)
    // live export, auto-capture, monitoring and log
    Q_PROPERTY(bool liveExportEnabled READ liveExportEnabled WRITE setLiveExportEnabled NOTIFY liveExportEnabledChanged)
    Q_PROPERTY(QString liveExportURL READ liveExportURL WRITE setLiveExportURL NOTIFY liveExportURLChanged)
    Q_PROPERTY(double liveExportInterval READ liveExportInterval WRITE setLiveExportInterval NOTIFY liveExportIntervalChanged)
    Q_PROPERTY(bool liveExportIsRunning READ liveExportIsRunning NOTIFY liveExportIsRunningChanged)
    Q_PROPERTY(std::optional<QString> lastLiveExportError READ lastLiveExportError NOTIFY lastLiveExportErrorChanged)
    Q_PROPERTY(bool autoCaptureEnabled READ autoCaptureEnabled WRITE setAutoCaptureEnabled NOTIFY autoCaptureEnabledChanged)
    Q_PROPERTY(double autoCaptureInterval READ autoCaptureInterval WRITE setAutoCaptureInterval NOTIFY autoCaptureIntervalChanged)
    Q_PROPERTY(bool autoCaptureIsRunning READ autoCaptureIsRunning NOTIFY autoCaptureIsRunningChanged)
    Q_PROPERTY(bool autoCaptureIsBusy READ autoCaptureIsBusy NOTIFY autoCaptureIsBusyChanged)
    Q_PROPERTY(double cpuUsage READ cpuUsage NOTIFY cpuUsageChanged)
    Q_PROPERTY(QString lastLogLine READ lastLogLine WRITE setLastLogLine NOTIFY lastLogLineChanged)
    // thresholds
    Q_PROPERTY(double textIoU READ textIoU WRITE setTextIoU NOTIFY textIoUChanged)
    Q_PROPERTY(double textCenterMaxDist READ textCenterMaxDist WRITE setTextCenterMaxDist NOTIFY textCenterMaxDistChanged)
    Q_PROPERTY(double detMinConfPlayer READ detMinConfPlayer WRITE setDetMinConfPlayer NOTIFY detMinConfPlayerChanged)
    Q_PROPERTY(double detMinConfBoard READ detMinConfBoard WRITE setDetMinConfBoard NOTIFY detMinConfBoardChanged)
    Q_PROPERTY(double detMinConfPot READ detMinConfPot WRITE setDetMinConfPot NOTIFY detMinConfPotChanged)
    Q_PROPERTY(double textZoneDetMinConf READ textZoneDetMinConf WRITE setTextZoneDetMinConf NOTIFY textZoneDetMinConfChanged)
    Q_PROPERTY(double clsMinConf READ clsMinConf WRITE setClsMinConf NOTIFY clsMinConfChanged)
    Q_PROPERTY(double clsBackMinConf READ clsBackMinConf WRITE setClsBackMinConf NOTIFY clsBackMinConfChanged)
    // dataset flags and card collapse flags
    Q_PROPERTY(bool datasetUsesML READ datasetUsesML WRITE setDatasetUsesML NOTIFY datasetUsesMLChanged)
    Q_PROPERTY(bool saveCardCrops READ saveCardCrops WRITE setSaveCardCrops NOTIFY saveCardCropsChanged)
    Q_PROPERTY(bool roiCollapsed READ roiCollapsed WRITE setRoiCollapsed NOTIFY roiCollapsedChanged)
    Q_PROPERTY(bool playersCollapsed READ playersCollapsed WRITE setPlayersCollapsed NOTIFY playersCollapsedChanged)
    Q_PROPERTY(bool boardCollapsed READ boardCollapsed WRITE setBoardCollapsed NOTIFY boardCollapsedChanged)
    Q_PROPERTY(bool logCollapsed READ logCollapsed WRITE setLogCollapsed NOTIFY logCollapsedChanged)
    Q_PROPERTY(bool recommendationCollapsed READ recommendationCollapsed WRITE setRecommendationCollapsed NOTIFY recommendationCollapsedChanged)
    Q_PROPERTY(bool previewCollapsed READ previewCollapsed WRITE setPreviewCollapsed NOTIFY previewCollapsedChanged)
    // model slots: one notification per slot covers its model, info and validity
    Q_PROPERTY(std::optional<QString> playerDetectorFileName READ playerDetectorFileName NOTIFY playerModelSlotChanged)
    Q_PROPERTY(QStringList playerDetectorLabels READ playerDetectorLabels NOTIFY playerModelSlotChanged)
    Q_PROPERTY(std::optional<QString> playerModelVersion READ playerModelVersion NOTIFY playerModelSlotChanged)
    Q_PROPERTY(std::optional<QString> playerModelHash READ playerModelHash NOTIFY playerModelSlotChanged)
    Q_PROPERTY(quorvel::ModelValidity playerModelValidity READ playerModelValidity NOTIFY playerModelSlotChanged)
    Q_PROPERTY(std::optional<QString> boardDetectorFileName READ boardDetectorFileName NOTIFY boardModelSlotChanged)
    Q_PROPERTY(QStringList boardDetectorLabels READ boardDetectorLabels NOTIFY boardModelSlotChanged)
    Q_PROPERTY(std::optional<QString> boardModelVersion READ boardModelVersion NOTIFY boardModelSlotChanged)
    Q_PROPERTY(std::optional<QString> boardModelHash READ boardModelHash NOTIFY boardModelSlotChanged)
    Q_PROPERTY(quorvel::ModelValidity boardModelValidity READ boardModelValidity NOTIFY boardModelSlotChanged)
    Q_PROPERTY(std::optional<QString> classifierFileName READ classifierFileName NOTIFY classifierModelSlotChanged)
    Q_PROPERTY(QStringList classifierLabels READ classifierLabels NOTIFY classifierModelSlotChanged)
    Q_PROPERTY(std::optional<QString> classifierModelVersion READ classifierModelVersion NOTIFY classifierModelSlotChanged)
    Q_PROPERTY(std::optional<QString> classifierModelHash READ classifierModelHash NOTIFY classifierModelSlotChanged)
    Q_PROPERTY(quorvel::ModelValidity classifierModelValidity READ classifierModelValidity NOTIFY classifierModelSlotChanged)
    Q_PROPERTY(std::optional<QString> strategyFileName READ strategyFileName NOTIFY strategyModelSlotChanged)
    Q_PROPERTY(QStringList strategyLabels READ strategyLabels NOTIFY strategyModelSlotChanged)
    Q_PROPERTY(std::optional<QString> strategyModelVersion READ strategyModelVersion NOTIFY strategyModelSlotChanged)
    Q_PROPERTY(std::optional<QString> strategyModelHash READ strategyModelHash NOTIFY strategyModelSlotChanged)
    Q_PROPERTY(quorvel::ModelValidity strategyModelValidity READ strategyModelValidity NOTIFY strategyModelSlotChanged)
    Q_PROPERTY(bool isLoadingModels READ isLoadingModels NOTIFY isLoadingModelsChanged)
    Q_PROPERTY(double uiPublishInterval READ uiPublishInterval CONSTANT)

public:
    // Makes the capture service at the first capture start, from the engine
    // factory and the engine settings of that moment.
    using CaptureServiceMaker = std::function<std::unique_ptr<CaptureServiceProtocol>(
        std::shared_ptr<OCREngineFactory> engineFactory, const OCRROIConfig &roi, const OCREngineModels &models,
        const OCRThresholds &thresholds)>;

    // What the coordinator is built from; anything left empty gets the real one.
    struct Dependencies {
        // Empty: engines cannot be built yet and capture runs without recognition.
        std::shared_ptr<OCREngineFactory> engineFactory;
        // Empty: the desktop's capture source (Wayland or X11) and a CaptureService.
        CaptureServiceMaker makeCaptureService;
        // Empty: real QTimers.
        std::shared_ptr<SessionScheduler> scheduler;
        // Empty: /proc/stat.
        QString cpuStatPath;
        // Empty: the data folder's "Quorvel_Models".
        QString modelsRoot;
        // Empty: the data folder's "Quorvel_Dataset".
        QString datasetRoot;
        // Empty: the current time names the snapshots.
        DatasetService::Clock datasetClock;
        // How long one second of the auto-capture interval lasts; 0: a real second.
        std::chrono::nanoseconds autoCaptureSecond{0};
    };

    // The four stored model paths, one per slot; absent: the slot is empty.
    using ModelPaths = ModelLoadQueue::Paths;

    // Shown for the table rectangle while the configuration has none.
    static constexpr Rect kDefaultTableRect{0.2, 0.25, 0.6, 0.5};
    // Keyboard resizing keeps each edge within these lengths.
    static constexpr double kMinRegionEdge = 0.02;
    static constexpr double kMaxRegionEdge = 1;

    // Every caller asks for its engine rebuild this long after the change.
    static constexpr double kEngineRebuildDelay = 0.08;
    // The period the Session screen flushes the log with.
    static constexpr double kLogFlushInterval = 0.75;

    explicit PokerLogViewModel(QObject *parent = nullptr);
    explicit PokerLogViewModel(Dependencies dependencies, QObject *parent = nullptr);
    // Ends the loops, timers and subscriptions it owns; the capture service goes with it.
    ~PokerLogViewModel() override;

    // ---- services ----
    // None until the first capture start; then kept for the coordinator's life.
    CaptureServiceProtocol *captureService() const { return m_captureService.get(); }
    const std::shared_ptr<OCREngineFactory> &engineFactory() const { return m_engineFactory; }
    UIPublishCoalescer &uiCoalescer() { return *m_uiCoalescer; }
    LogBufferService &logBufferService() { return *m_logBufferService; }
    LiveExportService &liveExportService() { return *m_liveExportService; }
    AutoCaptureService &autoCaptureService() { return *m_autoCaptureService; }
    DatasetService &datasetService() { return *m_datasetService; }
    const ModelsManager &modelsManager() const { return m_modelsManager; }
    CPUMonitor &cpuMonitor() { return *m_cpuMonitor; }

    // ---- published state ----
    // capture and preview
    const std::vector<CaptureDisplay> &displays() const { return m_displays; }
    const std::optional<quint32> &selectedDisplayID() const { return m_selectedDisplayID; }
    bool isCapturing() const { return m_isCapturing; }
    const QImage &lastPreviewImage() const { return m_lastPreviewImage; }
    const std::optional<QString> &lastErrorMessage() const { return m_lastErrorMessage; }
    double fps() const { return m_fps; }
    double targetWidth() const { return m_targetWidth; }
    // recognition and tiles
    const std::optional<RecognitionResult> &lastRecognitionHot() const { return m_lastRecognitionHot; }
    const std::optional<RecognitionResult> &lastRecognition() const { return m_lastRecognition; }
    const std::vector<PlayerInfo> &displayedPlayers() const { return m_displayedPlayers; }
    const std::vector<Card> &displayedBoardCards() const { return m_displayedBoardCards; }
    const std::optional<QString> &displayedPot() const { return m_displayedPot; }
    double tilesRefreshInterval() const { return m_tilesRefreshInterval; }
    // regions and presets
    const OCRROIConfig &fullConfig() const { return m_fullConfig; }
    const std::optional<QString> &selectedROIId() const { return m_selectedROIId; }
    bool exclusiveEdit() const { return m_exclusiveEdit; }
    const std::vector<ROIProfile> &availablePresets() const { return m_availablePresets; }
    const std::optional<QString> &selectedPresetName() const { return m_selectedPresetName; }
    bool isPresetPopoverPresented() const { return m_isPresetPopoverPresented; }
    int playersCount() const { return m_playersCount; }
    bool isApplyingPreset() const { return m_isApplyingPreset; }
    // live export, auto-capture, monitoring and log
    bool liveExportEnabled() const { return m_liveExportEnabled; }
    const QString &liveExportURL() const { return m_liveExportURL; }
    double liveExportInterval() const { return m_liveExportInterval; }
    bool liveExportIsRunning() const { return m_liveExportIsRunning; }
    const std::optional<QString> &lastLiveExportError() const { return m_lastLiveExportError; }
    bool autoCaptureEnabled() const { return m_autoCaptureEnabled; }
    double autoCaptureInterval() const { return m_autoCaptureInterval; }
    // The auto-capture service's own state, followed as it changes.
    bool autoCaptureIsRunning() const { return m_autoCaptureIsRunning; }
    bool autoCaptureIsBusy() const { return m_autoCaptureIsBusy; }
    double cpuUsage() const { return m_cpuUsage; }
    const QString &lastLogLine() const { return m_lastLogLine; }
    // thresholds
    double textIoU() const { return m_textIoU; }
    double textCenterMaxDist() const { return m_textCenterMaxDist; }
    double detMinConfPlayer() const { return m_detMinConfPlayer; }
    double detMinConfBoard() const { return m_detMinConfBoard; }
    double detMinConfPot() const { return m_detMinConfPot; }
    double textZoneDetMinConf() const { return m_textZoneDetMinConf; }
    double clsMinConf() const { return m_clsMinConf; }
    double clsBackMinConf() const { return m_clsBackMinConf; }
    // dataset flags and card collapse flags
    bool datasetUsesML() const { return m_datasetUsesML; }
    bool saveCardCrops() const { return m_saveCardCrops; }
    bool roiCollapsed() const { return m_roiCollapsed; }
    bool playersCollapsed() const { return m_playersCollapsed; }
    bool boardCollapsed() const { return m_boardCollapsed; }
    bool logCollapsed() const { return m_logCollapsed; }
    bool recommendationCollapsed() const { return m_recommendationCollapsed; }
    bool previewCollapsed() const { return m_previewCollapsed; }

    double uiPublishInterval() const { return 0.12; }

    const std::shared_ptr<const CardDetectorProtocol> &customPlayerDetector() const { return m_customPlayerDetector; }
    const std::shared_ptr<const CardDetectorProtocol> &customBoardDetector() const { return m_customBoardDetector; }
    const std::shared_ptr<const CardClassifierProtocol> &customClassifier() const { return m_customClassifier; }
    const std::shared_ptr<const XGBoostStrategyEngine> &customStrategyEngine() const
    {
        return m_customStrategyEngine;
    }
    const ModelsManager::ModelInfo &playerModelInfo() const { return m_playerModelInfo; }
    const ModelsManager::ModelInfo &boardModelInfo() const { return m_boardModelInfo; }
    const ModelsManager::ModelInfo &classifierModelInfo() const { return m_classifierModelInfo; }
    const ModelsManager::ModelInfo &strategyModelInfo() const { return m_strategyModelInfo; }
    const std::optional<QString> &playerDetectorFileName() const { return m_playerModelInfo.fileName; }
    const QStringList &playerDetectorLabels() const { return m_playerModelInfo.labels; }
    const std::optional<QString> &playerModelVersion() const { return m_playerModelInfo.version; }
    const std::optional<QString> &playerModelHash() const { return m_playerModelInfo.hash; }
    ModelValidity playerModelValidity() const { return m_playerModelValidity; }
    const std::optional<QString> &boardDetectorFileName() const { return m_boardModelInfo.fileName; }
    const QStringList &boardDetectorLabels() const { return m_boardModelInfo.labels; }
    const std::optional<QString> &boardModelVersion() const { return m_boardModelInfo.version; }
    const std::optional<QString> &boardModelHash() const { return m_boardModelInfo.hash; }
    ModelValidity boardModelValidity() const { return m_boardModelValidity; }
    const std::optional<QString> &classifierFileName() const { return m_classifierModelInfo.fileName; }
    const QStringList &classifierLabels() const { return m_classifierModelInfo.labels; }
    const std::optional<QString> &classifierModelVersion() const { return m_classifierModelInfo.version; }
    const std::optional<QString> &classifierModelHash() const { return m_classifierModelInfo.hash; }
    ModelValidity classifierModelValidity() const { return m_classifierModelValidity; }
    const std::optional<QString> &strategyFileName() const { return m_strategyModelInfo.fileName; }
    const QStringList &strategyLabels() const { return m_strategyModelInfo.labels; }
    const std::optional<QString> &strategyModelVersion() const { return m_strategyModelInfo.version; }
    const std::optional<QString> &strategyModelHash() const { return m_strategyModelInfo.hash; }
    ModelValidity strategyModelValidity() const { return m_strategyModelValidity; }

    // Written by the views and the screen; each notifies only on a change.
    void setDisplays(const std::vector<CaptureDisplay> &value);
    void setSelectedDisplayID(const std::optional<quint32> &value);
    void setLastErrorMessage(const std::optional<QString> &value);
    void setFps(double value);
    void setTargetWidth(double value);
    void setDisplayedPlayers(const std::vector<PlayerInfo> &value);
    void setDisplayedBoardCards(const std::vector<Card> &value);
    void setDisplayedPot(const std::optional<QString> &value);
    void setTilesRefreshInterval(double value);
    void setFullConfig(const OCRROIConfig &value);
    void setSelectedROIId(const std::optional<QString> &value);
    void setExclusiveEdit(bool value);
    void setAvailablePresets(const std::vector<ROIProfile> &value);
    void setSelectedPresetName(const std::optional<QString> &value);
    void setIsPresetPopoverPresented(bool value);
    void setPlayersCount(int value);
    void setIsApplyingPreset(bool value);
    void setLiveExportEnabled(bool value);
    void setLiveExportURL(const QString &value);
    void setLiveExportInterval(double value);
    void setAutoCaptureEnabled(bool value);
    void setAutoCaptureInterval(double value);
    void setLastLogLine(const QString &value);
    void setTextIoU(double value);
    void setTextCenterMaxDist(double value);
    void setDetMinConfPlayer(double value);
    void setDetMinConfBoard(double value);
    void setDetMinConfPot(double value);
    void setTextZoneDetMinConf(double value);
    void setClsMinConf(double value);
    void setClsBackMinConf(double value);
    void setDatasetUsesML(bool value);
    void setSaveCardCrops(bool value);
    void setRoiCollapsed(bool value);
    void setPlayersCollapsed(bool value);
    void setBoardCollapsed(bool value);
    void setLogCollapsed(bool value);
    void setRecommendationCollapsed(bool value);
    void setPreviewCollapsed(bool value);

    // A slot's model with the description it was loaded with (absent model and
    // empty info for an empty slot). Requests no rebuild: the caller does.
    void setPlayerDetector(std::shared_ptr<const CardDetectorProtocol> model, ModelsManager::ModelInfo info);
    void setBoardDetector(std::shared_ptr<const CardDetectorProtocol> model, ModelsManager::ModelInfo info);
    void setClassifier(std::shared_ptr<const CardClassifierProtocol> model, ModelsManager::ModelInfo info);
    void setStrategyEngine(std::shared_ptr<const XGBoostStrategyEngine> model, ModelsManager::ModelInfo info);
    void setPlayerModelValidity(ModelValidity value);
    void setBoardModelValidity(ModelValidity value);
    void setClassifierModelValidity(ModelValidity value);
    void setStrategyModelValidity(ModelValidity value);

    // ---- CPU monitoring and the log ----
    // (Re)subscribes to the CPU monitor and starts it; one subscription at a time.
    void startCPUMonitoring();
    // Stops the monitor and the subscription, and shows 0 until the next start.
    void stopCPUMonitoring();

    // Where log batches go (the screen stores them); empty drops them.
    void setLogFlushHandler(LogBufferService::Flush handler) { m_logFlushHandler = std::move(handler); }
    bool hasLogFlushHandler() const { return static_cast<bool>(m_logFlushHandler); }
    // Hands a non-empty batch to the flush handler, if one is set.
    void forwardLogBatch(const QStringList &lines);
    // forwardLogBatch as the log buffer's flush; it holds the coordinator weakly.
    LogBufferService::Flush logBatchForwarder();
    // Stops the log buffer and clears the flush handler in the same step, so the
    // lines of the buffer's final pass are dropped.
    void stopLogFlushing();
    // Adds a line to the session log through the log buffer.
    void appendLog(const QString &line);

    // ---- capture control and the result flow ----
    // Starts capture when it is not running, stops it when it is. While a start is
    // under way another toggle does nothing, so one click cannot start two streams.
    // The future finishes when the toggle has done its work.
    QFuture<void> toggleCapture();
    // Stops capture at once (the screen going away): also ends a start under way,
    // and logs "Capture stopped" even when nothing ran.
    void stopCapture();
    // True from a capture start's call until its outcome is handled.
    bool isCaptureStartInFlight() const { return m_captureStartInFlight; }

    // "message | Pot=… | Blinds=… | Hero=name, stack=…, bet=…", parts omitted only
    // when absent.
    static QString summaryLine(const RecognitionResult &result);
    // "Capture started (Screen, 24 FPS, width 1280)", both numbers truncated.
    static QString captureStartedLine(double fps, double targetWidth);
    // The text shown and logged for a failed start: the permission error as it
    // reads, any other error after "Failed to start capture: ".
    static QString captureStartFailureMessage(const QString &error);

    // ---- engine configuration and rebuild ----
    // Applies the engine configuration `delaySeconds` after the last of a series
    // of requests: each request replaces the pending one, so a drag of many small
    // edits costs one rebuild at its end.
    void scheduleEngineRebuild(double delaySeconds = kEngineRebuildDelay);
    bool isEngineRebuildPending() const { return m_rebuildTask != 0; }
    // Creates the capture service if there is none yet, from the current settings,
    // and follows its running flag.
    void prepareCaptureService();

    EngineConfigSnapshot engineConfigSnapshot() const;
    // SHA-256 of the snapshot's compact, key-sorted JSON in lower-case hex; a
    // snapshot that cannot be encoded gets a fresh random UUID, which matches no
    // earlier hash.
    static QString engineConfigHash(const EngineConfigSnapshot &snapshot);
    OCREngineModels engineModels() const;
    OCRThresholds engineThresholds() const;
    const std::optional<QString> &lastAppliedConfigHash() const { return m_lastAppliedConfigHash; }

    // ---- live export ----
    // Starts (or restarts) the live-export loop with the settings, state and
    // status functions below; each call reads the coordinator as it is then.
    void startLiveExport();
    // Cancels the live-export loop, if any, and shows it as not running.
    void stopLiveExport();
    // (enabled, URL, period) as they stand at each call, unclamped: the service
    // bounds the period and posts nothing while the URL is blank. With the
    // coordinator gone: (false, "", 5).
    LiveExportService::ConfigProvider liveExportConfig();
    // The shown (throttled) result, not the latest raw one; absent with the
    // coordinator gone.
    LiveExportService::StateProvider readRecognition();
    // A status report of the live-export loop: shows it running or not and its
    // last error (none clears it).
    void liveExportStatusChanged(bool running, const std::optional<QString> &error);

    // ---- model reload, install and validity ----
    // Loads all four slots from the given paths and publishes each model with its
    // file name, labels, version, hash and validity; an absent path clears its
    // slot, a file that does not load leaves the slot empty but named. Then asks
    // for an engine rebuild. The files are read on the model worker, never on
    // this thread; requests run in order and only the newest one is published, so
    // an older request never overwrites a newer one. `isLoadingModels` is true
    // from the request until the newest one is published. The future finishes
    // when this request has been published or superseded.
    QFuture<void> reloadModels(const std::optional<QString> &playerDetectorPath,
                               const std::optional<QString> &boardDetectorPath,
                               const std::optional<QString> &classifierPath,
                               const std::optional<QString> &strategyPath);
    QFuture<void> reloadModels(const ModelPaths &paths);
    bool isLoadingModels() const { return m_isLoadingModels; }
    // The paths of the newest reload asked for.
    const ModelPaths &requestedModelPaths() const { return m_requestedModelPaths; }
    // Copies a model file into its slot on the model worker, then reloads the
    // models with it in place of the slot's path in the newest reload asked for.
    // The future gives the installed path, for the caller to store, once the
    // reload is published. On failure shows and logs "Failed to install model: "
    // with the reason, leaves every slot as it was and gives none.
    QFuture<std::optional<QString>> installModel(const QString &source, ModelsManager::ModelSlot slot);
    // Holds the model worker's work back (reloads still show they are loading)
    // until released: a screen that is appearing paints its first frame before a
    // large model is parsed beside it.
    void holdModelWork() { m_modelQueue->hold(); }
    void releaseModelWork() { m_modelQueue->release(); }
    bool isModelWorkHeld() const { return m_modelQueue->isHeld(); }

    static ModelValidity playerDetectorValidity(const QStringList &labels);
    static ModelValidity boardDetectorValidity(const QStringList &labels);
    // Any label at all: valid; none: partial.
    static ModelValidity classifierValidity(const QStringList &labels);
    static ModelValidity strategyValidity(const QStringList &labels);

    // ---- dataset snapshots and auto-capture ----
    // Saves the current preview frame as a training snapshot and logs
    // "Dataset saved: manifest_….json" or "Dataset save failed: …". Without a
    // preview frame nothing is saved or logged. Saves are queued one after
    // another; a save under way finishes, and logs, after capture stops.
    QFuture<void> saveDatasetSnapshot();
    // Whether a snapshot save now has a frame to save.
    bool canSaveDatasetSnapshot() const { return !m_lastPreviewImage.isNull(); }
    // Whether switched-on auto-capture saves now: capture runs and its first
    // frame has arrived.
    bool canAutoCapture() const { return m_isCapturing && canSaveDatasetSnapshot(); }
    // Which models a snapshot taken now is said to come from, per slot.
    DatasetManifest::Meta snapshotMeta() const;
    // The log line for a save's outcome.
    static QString datasetSaveLine(const Expected<DatasetSaveResult> &outcome);
    // Auto-capture settings: enabled only while auto-capture is switched on,
    // capture runs and a preview frame exists; the interval at least 1 s. With
    // the coordinator gone: (false, 5).
    AutoCaptureService::ConfigProvider autoCaptureConfig();
    // One snapshot save; nothing with the coordinator gone.
    AutoCaptureService::Action autoCaptureAction();
    // Starts (or restarts) the auto-capture loop with the two functions above.
    void startAutoCapture();
    // startAutoCapture when auto-capture is switched on; otherwise nothing.
    void startAutoCaptureIfEnabled();
    void stopAutoCapture();

    // ---- region overlay items and editing ----
    // The table, the board and one item per player slot, in that order, each
    // bound to its rectangle in fullConfig; a write replaces fullConfig in one
    // change and asks for an engine rebuild. Build them again on
    // roiOverlayItemsChanged.
    std::vector<ROIItem> roiOverlayItems(const std::optional<QString> &selectedId);
    // Moves (resize false) or resizes (resize true) a region by a keyboard step.
    // A move keeps the region inside its bounds (the unit square for the table,
    // the table for the others); a resize keeps each edge within 0.02…1 and
    // leaves the origin. An id of no existing region, or a step that is not a
    // number, changes nothing and asks for no rebuild.
    void nudgeROI(const QString &id, bool resize, double dx, double dy);
    // "Table", "Board", "P<n + 1> Area" for "p<n>_area"; any other id unchanged.
    static QString roiDisplayName(const QString &id);
    // n of "p<n>_area" (decimal, optional sign); none for any other id.
    static std::optional<qint64> seatIndexOfRegionId(const QString &id);

signals:
    // capture and preview
    void displaysChanged();
    void selectedDisplayIDChanged();
    void isCapturingChanged();
    void lastPreviewImageChanged();
    void lastErrorMessageChanged();
    void fpsChanged();
    void targetWidthChanged();
    // recognition and tiles
    void lastRecognitionHotChanged();
    void lastRecognitionChanged();
    void displayedPlayersChanged();
    void displayedBoardCardsChanged();
    void displayedPotChanged();
    void tilesRefreshIntervalChanged();
    // regions and presets
    void fullConfigChanged();
    void selectedROIIdChanged();
    void exclusiveEditChanged();
    void availablePresetsChanged();
    void selectedPresetNameChanged();
    void isPresetPopoverPresentedChanged();
    void playersCountChanged();
    void isApplyingPresetChanged();
    // live export, auto-capture, monitoring and log
    void liveExportEnabledChanged();
    void liveExportURLChanged();
    void liveExportIntervalChanged();
    void liveExportIsRunningChanged();
    void lastLiveExportErrorChanged();
    void autoCaptureEnabledChanged();
    void autoCaptureIntervalChanged();
    void autoCaptureIsRunningChanged();
    void autoCaptureIsBusyChanged();
    void cpuUsageChanged();
    void lastLogLineChanged();
    // thresholds
    void textIoUChanged();
    void textCenterMaxDistChanged();
    void detMinConfPlayerChanged();
    void detMinConfBoardChanged();
    void detMinConfPotChanged();
    void textZoneDetMinConfChanged();
    void clsMinConfChanged();
    void clsBackMinConfChanged();
    // dataset flags and card collapse flags
    void datasetUsesMLChanged();
    void saveCardCropsChanged();
    void roiCollapsedChanged();
    void playersCollapsedChanged();
    void boardCollapsedChanged();
    void logCollapsedChanged();
    void recommendationCollapsedChanged();
    void previewCollapsedChanged();
    void playerModelSlotChanged();
    void boardModelSlotChanged();
    void classifierModelSlotChanged();
    void strategyModelSlotChanged();
    void isLoadingModelsChanged();
    // The overlay items no longer match fullConfig (the player slots changed):
    // items built earlier must be built again.
    void roiOverlayItemsChanged();

private:
    template <class T, class Signal>
    void assign(T &field, const T &value, Signal changed)
    {
        if (field == value)
            return;
        field = value;
        emit (this->*changed)();
    }

    void setIsCapturing(bool value);
    void setLastPreviewImage(const QImage &value);
    void setLastRecognitionHot(const std::optional<RecognitionResult> &value);
    void setLastRecognition(const std::optional<RecognitionResult> &value);
    void setLiveExportIsRunning(bool value);
    void setLastLiveExportError(const std::optional<QString> &value);
    void setCpuUsage(double value);

    // capture
    QFuture<void> startCapture();
    void finishCaptureStart(std::uint64_t operation, const Expected<void> &outcome);
    void endCaptureSession();
    void bindCapturePublishers(CaptureServiceProtocol *service);
    void unbindCapture();
    void receivePreview(const QImage &image);
    void receiveRecognition(const RecognitionResult &result);
    void receiveRunningState(bool running);
    void receiveStreamFailure(const QString &description);
    void startUIPublishing();
    void stopUIPublishing();
    void publishRecognition(const RecognitionResult &result);

    // engine
    void applyEngineConfigIfChanged();

    // auto-capture
    void setAutoCaptureIsRunning(bool value);
    void setAutoCaptureIsBusy(bool value);

    // models
    void publishModels(const ModelsManager::LoadedModels &loaded);

    // regions
    ROIItem regionItem(const QString &id, const QString &label, const QColor &color,
                       std::function<std::optional<Rect>(const OCRROIConfig &)> read,
                       std::function<bool(OCRROIConfig &, const Rect &)> write);

    // ---- services ----
    std::shared_ptr<SessionScheduler> m_scheduler;
    CaptureServiceMaker m_makeCaptureService;
    std::unique_ptr<CaptureServiceProtocol> m_captureService;
    std::shared_ptr<OCREngineFactory> m_engineFactory;
    UIPublishCoalescer *m_uiCoalescer = nullptr;
    LogBufferService *m_logBufferService = nullptr;
    LiveExportService *m_liveExportService = nullptr;
    ModelsManager m_modelsManager;
    std::unique_ptr<ModelLoadQueue> m_modelQueue;
    AutoCaptureService *m_autoCaptureService = nullptr;
    std::unique_ptr<DatasetService> m_datasetService;
    std::unique_ptr<CPUMonitor> m_cpuMonitor;
    QString m_cpuStatPath;

    // ---- published state ----
    // capture and preview
    std::vector<CaptureDisplay> m_displays;
    std::optional<quint32> m_selectedDisplayID;
    bool m_isCapturing = false;
    QImage m_lastPreviewImage;
    std::optional<QString> m_lastErrorMessage;
    double m_fps = 24;
    double m_targetWidth = 1280;
    // recognition and tiles
    std::optional<RecognitionResult> m_lastRecognitionHot;
    std::optional<RecognitionResult> m_lastRecognition;
    std::vector<PlayerInfo> m_displayedPlayers;
    std::vector<Card> m_displayedBoardCards;
    std::optional<QString> m_displayedPot;
    double m_tilesRefreshInterval = 0.25;
    // regions and presets
    OCRROIConfig m_fullConfig = OCRROIConfig::makeDefault();
    std::optional<QString> m_selectedROIId;
    bool m_exclusiveEdit = false;
    std::vector<ROIProfile> m_availablePresets;
    std::optional<QString> m_selectedPresetName;
    bool m_isPresetPopoverPresented = false;
    int m_playersCount = 9;
    bool m_isApplyingPreset = false;
    // live export, auto-capture, monitoring and log
    bool m_liveExportEnabled = false;
    QString m_liveExportURL;
    double m_liveExportInterval = 5;
    bool m_liveExportIsRunning = false;
    std::optional<QString> m_lastLiveExportError;
    bool m_autoCaptureEnabled = false;
    double m_autoCaptureInterval = 5;
    bool m_autoCaptureIsRunning = false;
    bool m_autoCaptureIsBusy = false;
    double m_cpuUsage = 0;
    QString m_lastLogLine;
    // thresholds
    double m_textIoU = 0.3;
    double m_textCenterMaxDist = 0.12;
    double m_detMinConfPlayer = 0.4;
    double m_detMinConfBoard = 0.4;
    double m_detMinConfPot = 0.4;
    double m_textZoneDetMinConf = 0.3;
    double m_clsMinConf = 0.7;
    double m_clsBackMinConf = 0.5;
    // dataset flags and card collapse flags
    bool m_datasetUsesML = true;
    bool m_saveCardCrops = true;
    bool m_roiCollapsed = true;
    bool m_playersCollapsed = false;
    bool m_boardCollapsed = false;
    bool m_logCollapsed = true;
    bool m_recommendationCollapsed = false;
    bool m_previewCollapsed = true;

    std::shared_ptr<const CardDetectorProtocol> m_customPlayerDetector;
    std::shared_ptr<const CardDetectorProtocol> m_customBoardDetector;
    std::shared_ptr<const CardClassifierProtocol> m_customClassifier;
    std::shared_ptr<const XGBoostStrategyEngine> m_customStrategyEngine;
    ModelsManager::ModelInfo m_playerModelInfo;
    ModelsManager::ModelInfo m_boardModelInfo;
    ModelsManager::ModelInfo m_classifierModelInfo;
    ModelsManager::ModelInfo m_strategyModelInfo;
    ModelValidity m_playerModelValidity = ModelValidity::unknown;
    ModelValidity m_boardModelValidity = ModelValidity::unknown;
    ModelValidity m_classifierModelValidity = ModelValidity::unknown;
    ModelValidity m_strategyModelValidity = ModelValidity::unknown;
    bool m_isLoadingModels = false;
    ModelPaths m_requestedModelPaths;

    // ---- plain state (notifies nobody) ----
    std::vector<QMetaObject::Connection> m_subscriptions; // preview, then results, of the running capture
    LogBufferService::Flush m_logFlushHandler;
    std::vector<QMetaObject::Connection> m_serviceStatusConnections; // the capture service's running flag
    QMetaObject::Connection m_cpuConnection;
    std::uint64_t m_cpuSubscription = 0; // deliveries of an older subscription are dropped
    std::optional<QString> m_lastAppliedConfigHash;
    SessionScheduler::CallId m_rebuildTask = 0;
    std::uint64_t m_captureOperation = 0; // bumped by every capture start and stop
    bool m_captureStartInFlight = false;
};

} // namespace quorvel
