#pragma once

#include "recognition/advice/RuleBasedRecommendationEngine.h"
#include "screen/SessionSettings.h"
#include "services/capture/CaptureDisplay.h"
#include "store/LogEntry.h"
#include "session/PokerLogViewModel.h"

#include <QFuture>
#include <QList>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QSplitter;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

class BoardSectionView;
class ControlsLayoutView;
class InspectorColumn;
class LogSectionView;
class ObjectStore;
class PlayersSectionView;
class PokerAdviceSectionView;
class PreviewRegionEditor;
class PreviewSectionView;
class ROISettingsSectionView;
class RegionPresetsController;
class ROIPresetsStore;
class ScreenCaptureSource;

// The Session tab: an error panel with "Retry", the column of section cards
// (advice, board, players, preview, log) and an inspector side panel shown by the
// toolbar toggle. It owns the session coordinator and binds the cards to it; the
// cards only show state and hand user actions back here.
//
// Shown: the stored settings go into the coordinator, the displays are listed,
// CPU monitoring starts, the presets are loaded, an engine rebuild is scheduled
// and the log buffer starts flushing into the object store; the tile refresher
// copies the latest recognition into the players and board cards at the chosen
// rate. Hidden: capture, CPU monitoring and log flushing stop.
class PokerLogView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLogLimit = 500;

    struct Dependencies {
        // Passed on to the coordinator; an empty engine factory gets the real
        // text-recognition one.
        PokerLogViewModel::Dependencies coordinator;
        // Lists the displays; empty: the X11 screen capture of $DISPLAY.
        std::shared_ptr<ScreenCaptureSource> displaySource;
        // Null: the application's presets store.
        ROIPresetsStore *presetsStore = nullptr;
    };

    // `modelContext` may be null: the log is then neither stored nor shown.
    explicit PokerLogView(ObjectStore *modelContext, QWidget *parent = nullptr);
    PokerLogView(ObjectStore *modelContext, Dependencies dependencies, QWidget *parent = nullptr);
    ~PokerLogView() override;

    PokerLogViewModel &vm() { return *m_vm; }
    // The stored log, oldest first (timestamp, then insertion order).
    const QList<LogEntry> &logs() const { return m_logs; }
    // The loaded strategy model when there is one, else the built-in rules.
    const PokerRecommendationEngineProtocol &activeAdviceEngine() const;
    bool hasAppeared() const { return m_appeared; }

    // ---- lifecycle (run by showing and hiding the tab) ----
    // Stored settings into the coordinator: the capture and other settings, then
    // the stored region layout with its preset name (a layout that does not
    // decode is ignored and logged), then the stored players count.
    void syncSettingsOnAppear();
    QFuture<void> refreshDisplays();
    void refreshTiles();
    void stopOnDisappear();

    // ---- the log ----
    // Stores a flushed batch and keeps the newest 500 lines.
    void persistLogLines(const QStringList &lines);
    void clearLog();
    // Reads the log again from the store.
    void reloadLogs();

    // ---- capture ----
    QFuture<void> toggleCapture();
    // Starts capture when it is not running and clears the message; never stops it.
    QFuture<void> retryCapture();
    // The address of the system's screen-recording settings; X11 has none.
    static std::optional<QUrl> screenRecordingSettingsUrl();
    void openScreenRecordingSettings();
    const std::vector<CaptureDisplay> &screenDisplays() const { return m_displays; }
    std::optional<quint32> selectedDisplayID() const { return m_selectedDisplayID; }
    void setSelectedDisplayID(std::optional<quint32> id);

    // ---- regions, preview and settings ----
    void selectROI(const QString &regionId);
    void deselectROI();
    std::optional<QString> editingCaption() const;
    void commitPreviewHeight(double height);
    void playersCountChanged(int count);
    void adjustPlayerSlots(int count);
    void setStoredThreshold(const QString &name, double value);
    void setAutoCaptureInterval(double seconds);
    void setDatasetUsesML(bool value);
    void setSaveCardCrops(bool value);
    void setLiveExportInterval(double seconds);
    void applyLiveExportSettings();
    void toggleLiveExport();
    void toggleAutoCapture();
    QFuture<void> captureDatasetOnce();
    // Slot 0 player-areas detector, 1 board-cards detector, 2 classifier, 3
    // strategy. Both finish once the models are loaded again (or the install failed).
    QFuture<void> installPickedModel(const QString &source, int slot);
    QFuture<void> resetModelSlot(int slot);
    PokerLogViewModel::ModelPaths storedModelPaths() const;
    SessionSettings &settings() { return m_settings; }

    // ---- inspector ----
    bool isControlsSidebarPresented() const { return m_controlsPresented; }
    void setControlsSidebarPresented(bool presented);
    // The inspector column with its six cards.
    InspectorColumn *inspector() const { return m_inspector; }
    // The layer over the preview picture where the region overlay goes.
    QWidget *previewOverlayHost() const;

    PokerAdviceSectionView *adviceCard() const { return m_advice; }
    BoardSectionView *boardCard() const { return m_board; }
    PlayersSectionView *playersCard() const { return m_players; }
    PreviewSectionView *previewCard() const { return m_preview; }
    LogSectionView *logCard() const { return m_log; }
    // Region editing: the last card of the column, the inspector's Layout panel,
    // the overlay over the preview picture and the preset actions.
    ROISettingsSectionView *regionSettingsCard() const { return m_regionSettings; }
    ControlsLayoutView *layoutPanel() const { return m_layoutPanel; }
    PreviewRegionEditor *regionEditor() const { return m_regionEditor.get(); }
    RegionPresetsController &presets() { return *m_regionPresets; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildFrame();
    void bindCoordinator();
    void appear();
    void disappear();
    void continueAppearance(std::uint64_t appearance);
    void releaseModelWork();
    void restoreRegionLayout();
    void scheduleTilePass();
    void updateAdvice();
    void updateErrorPanel();
    void updateEditingCaption();
    void scheduleLogReload();

    ObjectStore *m_modelContext;
    SessionSettings m_settings;
    std::unique_ptr<PokerLogViewModel> m_vm;
    std::shared_ptr<ScreenCaptureSource> m_displaySource;
    ROIPresetsStore *m_presetsStore;
    RuleBasedRecommendationEngine m_ruleBasedEngine;

    std::vector<CaptureDisplay> m_displays;
    std::optional<quint32> m_selectedDisplayID;
    QList<LogEntry> m_logs;
    bool m_logReloadQueued = false;
    bool m_controlsPresented = false;
    bool m_appeared = false;
    std::uint64_t m_appearance = 0;
    QTimer m_tileTimer;
    // Releases the model work held at appearance should no frame be painted
    // (a minimised window).
    QTimer m_firstFrameTimer;

    // frame
    QSplitter *m_splitter = nullptr;
    QToolButton *m_controlsToggle = nullptr;
    QWidget *m_errorPanel = nullptr;
    QLabel *m_errorMessage = nullptr;
    QPushButton *m_retry = nullptr;
    QPushButton *m_openSettings = nullptr;
    InspectorColumn *m_inspector = nullptr;
    PokerAdviceSectionView *m_advice = nullptr;
    BoardSectionView *m_board = nullptr;
    PlayersSectionView *m_players = nullptr;
    PreviewSectionView *m_preview = nullptr;
    LogSectionView *m_log = nullptr;
    ROISettingsSectionView *m_regionSettings = nullptr;
    ControlsLayoutView *m_layoutPanel = nullptr;
    // Declared after the coordinator: they go first.
    std::unique_ptr<PreviewRegionEditor> m_regionEditor;
    std::unique_ptr<RegionPresetsController> m_regionPresets;
};

} // namespace quorvel
