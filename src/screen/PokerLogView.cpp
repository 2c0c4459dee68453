#include "screen/PokerLogView.h"

#include "store/ObjectStore.h"
#include "recognition/advice/XGBoostStrategyEngine.h"
#include "recognition/engine/VisionOCREngineFactory.h"
#include "screen/cards/BoardSectionView.h"
#include "widgets/controls/CardChrome.h"
#include "screen/inspector/ControlsLayoutView.h"
#include "screen/inspector/InspectorColumn.h"
#include "screen/cards/LogSectionView.h"
#include "screen/regions/PlayerSlotLayout.h"
#include "screen/cards/PlayersSectionView.h"
#include "screen/cards/PokerAdviceSectionView.h"
#include "screen/regions/PreviewRegionEditor.h"
#include "screen/cards/PreviewSectionView.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "screen/regions/RegionEditingBindings.h"
#include "screen/regions/RegionPresetsController.h"
#include "widgets/style/AppStyle.h"
#include "screen/SessionTexts.h"
#include "widgets/style/SymbolGlyph.h"
#include "services/presets/ROIPresetsStore.h"
#include "services/capture/DesktopCaptureSource.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

PokerLogViewModel::Dependencies withEngineFactory(PokerLogViewModel::Dependencies dependencies)
{
    if (!dependencies.engineFactory)
        dependencies.engineFactory = std::make_shared<VisionOCREngineFactory>();
    return dependencies;
}

} // namespace

PokerLogView::PokerLogView(ObjectStore *modelContext, QWidget *parent)
    : PokerLogView(modelContext, Dependencies{}, parent)
{
}

PokerLogView::PokerLogView(ObjectStore *modelContext, Dependencies dependencies, QWidget *parent)
    : QWidget(parent),
      m_modelContext(modelContext),
      m_vm(std::make_unique<PokerLogViewModel>(withEngineFactory(std::move(dependencies.coordinator)))),
      m_displaySource(dependencies.displaySource ? std::move(dependencies.displaySource)
                                                 : std::make_shared<DesktopCaptureSource>()),
      m_presetsStore(dependencies.presetsStore ? dependencies.presetsStore : &ROIPresetsStore::shared())
{
    setObjectName(QStringLiteral("sessionScreen"));
    m_tileTimer.setSingleShot(true);
    m_tileTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_tileTimer, &QTimer::timeout, this, [this] {
        refreshTiles();
        scheduleTilePass();
    });
    // Long enough for any first frame, short enough that nobody waits on it.
    m_firstFrameTimer.setSingleShot(true);
    m_firstFrameTimer.setInterval(200);
    connect(&m_firstFrameTimer, &QTimer::timeout, this, &PokerLogView::releaseModelWork);
    buildFrame();
    bindCoordinator();
    if (m_modelContext) {
        connect(m_modelContext, &ObjectStore::logEntriesChanged, this, &PokerLogView::scheduleLogReload);
        reloadLogs();
    }
}

PokerLogView::~PokerLogView()
{
    m_tileTimer.stop();
    // The coordinator goes first while the cards it notifies still exist.
    disconnect(m_vm.get(), nullptr, this, nullptr);
    m_vm.reset();
}

const PokerRecommendationEngineProtocol &PokerLogView::activeAdviceEngine() const
{
    if (const auto &strategy = m_vm->customStrategyEngine())
        return *strategy;
    return m_ruleBasedEngine;
}

// ---- frame ----

void PokerLogView::buildFrame()
{
    auto *root = new QHBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("sessionSplitter"));
    m_splitter->setChildrenCollapsible(false);
    root->addWidget(m_splitter);

    auto *column = new QWidget(m_splitter);
    column->setObjectName(QStringLiteral("sessionColumn"));
    auto *stack = new QVBoxLayout(column);
    stack->setContentsMargins(16, 12, 16, 6);
    stack->setSpacing(10);

    // The toolbar: the inspector toggle at the trailing edge.
    auto *toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(0, 0, 0, 0);
    toolbar->addStretch(1);
    m_controlsToggle = new QToolButton(column);
    m_controlsToggle->setObjectName(QStringLiteral("controlsToggle"));
    m_controlsToggle->setIcon(SymbolGlyph::icon(QStringLiteral("sidebar.right"), palette().color(QPalette::ButtonText)));
    m_controlsToggle->setAutoRaise(true);
    m_controlsToggle->setToolTip(QStringLiteral("Show Controls"));
    m_controlsToggle->setAccessibleName(QStringLiteral("Show Controls"));
    toolbar->addWidget(m_controlsToggle);
    stack->addLayout(toolbar);

    // The capture-error panel: two children of the stack, present only with a message.
    m_errorPanel = new QWidget(column);
    m_errorPanel->setObjectName(QStringLiteral("captureErrorPanel"));
    auto *errorLayout = new QVBoxLayout(m_errorPanel);
    errorLayout->setContentsMargins(0, 0, 0, 0);
    errorLayout->setSpacing(10);
    m_errorMessage = AppStyle::plainLabel(QString(), font(), AppStyle::red(), m_errorPanel);
    m_errorMessage->setObjectName(QStringLiteral("captureErrorMessage"));
    m_errorMessage->setWordWrap(true);
    m_errorMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    errorLayout->addWidget(m_errorMessage);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_retry = new QPushButton(QStringLiteral("Retry"), m_errorPanel);
    m_retry->setObjectName(QStringLiteral("retryButton"));
    m_openSettings = new QPushButton(QStringLiteral("Open Settings"), m_errorPanel);
    m_openSettings->setObjectName(QStringLiteral("openSettingsButton"));
    // Only where the system has a settings page to open (none on X11).
    m_openSettings->setVisible(screenRecordingSettingsUrl().has_value());
    buttons->addWidget(m_retry);
    buttons->addWidget(m_openSettings);
    buttons->addStretch(1);
    errorLayout->addLayout(buttons);
    m_errorPanel->hide();
    stack->addWidget(m_errorPanel);

    // The card column.
    auto *scroll = new QScrollArea(column);
    scroll->setObjectName(QStringLiteral("cardColumnScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *cards = new QWidget;
    cards->setObjectName(QStringLiteral("cardColumn"));
    auto *cardLayout = new QVBoxLayout(cards);
    cardLayout->setContentsMargins(0, 0, 0, 2);
    cardLayout->setSpacing(12);
    m_advice = new PokerAdviceSectionView;
    m_advice->setObjectName(QStringLiteral("adviceCard"));
    m_board = new BoardSectionView;
    m_board->setObjectName(QStringLiteral("boardCard"));
    m_players = new PlayersSectionView;
    m_players->setObjectName(QStringLiteral("playersCard"));
    m_preview = new PreviewSectionView;
    m_preview->setObjectName(QStringLiteral("previewCard"));
    m_log = new LogSectionView;
    m_log->setObjectName(QStringLiteral("logCard"));
    m_regionSettings = new ROISettingsSectionView;
    for (QWidget *card : {static_cast<QWidget *>(m_advice), static_cast<QWidget *>(m_board),
                          static_cast<QWidget *>(m_players), static_cast<QWidget *>(m_preview),
                          static_cast<QWidget *>(m_log), static_cast<QWidget *>(m_regionSettings)})
        cardLayout->addWidget(new CardChrome(card, std::nullopt, cards));
    cardLayout->addStretch(1);
    scroll->setWidget(cards);
    stack->addWidget(scroll, 1);

    // The inspector: hidden at first, 320 to 520 wide, 380 when it opens.
    m_inspector = new InspectorColumn(*this, m_splitter);
    m_inspector->hide();
    m_splitter->addWidget(column);
    m_splitter->addWidget(m_inspector);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);

    connect(m_controlsToggle, &QToolButton::clicked, this,
            [this] { setControlsSidebarPresented(!m_controlsPresented); });
    connect(m_retry, &QPushButton::clicked, this, [this] { retryCapture(); });
    connect(m_openSettings, &QPushButton::clicked, this, &PokerLogView::openScreenRecordingSettings);
}

void PokerLogView::setControlsSidebarPresented(bool presented)
{
    if (m_controlsPresented == presented)
        return;
    m_controlsPresented = presented;
    m_inspector->setVisible(presented);
    if (presented) {
        const int total = m_splitter->width();
        m_splitter->setSizes({std::max(0, total - 380), 380});
    }
    const QString help = presented ? QStringLiteral("Hide Controls") : QStringLiteral("Show Controls");
    m_controlsToggle->setToolTip(help);
    m_controlsToggle->setAccessibleName(help);
}

QWidget *PokerLogView::previewOverlayHost() const
{
    return m_preview->overlayHost();
}

// ---- binding the cards to the coordinator ----

void PokerLogView::bindCoordinator()
{
    PokerLogViewModel *vm = m_vm.get();

    // Open states: each card shows the negation of its coordinator flag and
    // writes the negation back.
    m_advice->setExpanded(!vm->recommendationCollapsed());
    m_board->setExpanded(!vm->boardCollapsed());
    m_players->setExpanded(!vm->playersCollapsed());
    m_preview->setExpanded(!vm->previewCollapsed());
    m_log->setExpanded(!vm->logCollapsed());
    connect(m_advice, &PokerAdviceSectionView::expandedChangeRequested, vm,
            [vm](bool expanded) { vm->setRecommendationCollapsed(!expanded); });
    connect(m_board, &BoardSectionView::expandedChangeRequested, vm,
            [vm](bool expanded) { vm->setBoardCollapsed(!expanded); });
    connect(m_players, &PlayersSectionView::expandedChangeRequested, vm,
            [vm](bool expanded) { vm->setPlayersCollapsed(!expanded); });
    connect(m_preview, &PreviewSectionView::expandedChangeRequested, vm,
            [vm](bool expanded) { vm->setPreviewCollapsed(!expanded); });
    connect(m_log, &LogSectionView::expandedChangeRequested, vm,
            [vm](bool expanded) { vm->setLogCollapsed(!expanded); });
    connect(vm, &PokerLogViewModel::recommendationCollapsedChanged, this,
            [this] { m_advice->setExpanded(!m_vm->recommendationCollapsed()); });
    connect(vm, &PokerLogViewModel::boardCollapsedChanged, this,
            [this] { m_board->setExpanded(!m_vm->boardCollapsed()); });
    connect(vm, &PokerLogViewModel::playersCollapsedChanged, this,
            [this] { m_players->setExpanded(!m_vm->playersCollapsed()); });
    connect(vm, &PokerLogViewModel::previewCollapsedChanged, this,
            [this] { m_preview->setExpanded(!m_vm->previewCollapsed()); });
    connect(vm, &PokerLogViewModel::logCollapsedChanged, this,
            [this] { m_log->setExpanded(!m_vm->logCollapsed()); });

    // Advice follows every shown result and the active engine.
    connect(vm, &PokerLogViewModel::lastRecognitionChanged, this, &PokerLogView::updateAdvice);
    connect(vm, &PokerLogViewModel::strategyModelSlotChanged, this, &PokerLogView::updateAdvice);
    updateAdvice();

    // Board and players show the display copies the tile refresher writes.
    const auto boardFlags = [this] {
        m_board->setModelFlags(m_vm->customBoardDetector() != nullptr, m_vm->customClassifier() != nullptr);
    };
    const auto playerFlags = [this] {
        m_players->setModelFlags(m_vm->customPlayerDetector() != nullptr, m_vm->customClassifier() != nullptr);
    };
    const auto board = [this] { m_board->setBoard(m_vm->displayedBoardCards(), m_vm->displayedPot()); };
    connect(vm, &PokerLogViewModel::boardModelSlotChanged, this, boardFlags);
    connect(vm, &PokerLogViewModel::classifierModelSlotChanged, this, boardFlags);
    connect(vm, &PokerLogViewModel::playerModelSlotChanged, this, playerFlags);
    connect(vm, &PokerLogViewModel::classifierModelSlotChanged, this, playerFlags);
    connect(vm, &PokerLogViewModel::displayedBoardCardsChanged, this, board);
    connect(vm, &PokerLogViewModel::displayedPotChanged, this, board);
    connect(vm, &PokerLogViewModel::displayedPlayersChanged, this,
            [this] { m_players->setDisplayedPlayers(m_vm->displayedPlayers()); });
    connect(vm, &PokerLogViewModel::playersCountChanged, this,
            [this] { m_players->setPlayersCount(m_vm->playersCount()); });
    connect(vm, &PokerLogViewModel::tilesRefreshIntervalChanged, this,
            [this] { m_players->setTilesRefreshInterval(m_vm->tilesRefreshInterval()); });
    connect(m_players, &PlayersSectionView::tilesRefreshIntervalChangeRequested, vm,
            &PokerLogViewModel::setTilesRefreshInterval);
    connect(m_players, &PlayersSectionView::selectROIRequested, this, &PokerLogView::selectROI);
    boardFlags();
    playerFlags();
    board();
    m_players->setPlayersCount(vm->playersCount());
    m_players->setDisplayedPlayers(vm->displayedPlayers());
    m_players->setTilesRefreshInterval(vm->tilesRefreshInterval());

    // Preview.
    connect(vm, &PokerLogViewModel::lastPreviewImageChanged, this,
            [this] { m_preview->setImage(m_vm->lastPreviewImage()); });
    connect(vm, &PokerLogViewModel::selectedROIIdChanged, this, &PokerLogView::updateEditingCaption);
    connect(vm, &PokerLogViewModel::exclusiveEditChanged, this, &PokerLogView::updateEditingCaption);
    connect(m_preview, &PreviewSectionView::heightCommitted, this, &PokerLogView::commitPreviewHeight);
    connect(m_preview, &PreviewSectionView::deselectRequested, this, &PokerLogView::deselectROI);
    updateEditingCaption();

    // Region editing: the overlay over the picture, the Layout card and panel.
    m_regionEditor = std::make_unique<PreviewRegionEditor>(*vm, m_preview->overlayHost());
    m_regionPresets = std::make_unique<RegionPresetsController>(*vm, m_settings, *m_presetsStore);
    RegionEditingBindings::bindRegionSettingsCard(
        m_regionSettings, *vm, [this](int count) { playersCountChanged(count); },
        [this](const QString &id) { selectROI(id); });
    m_layoutPanel = new ControlsLayoutView;
    RegionEditingBindings::bindLayoutPanel(m_layoutPanel, *vm, *m_regionPresets, this);
    m_inspector->setLayoutPanel(m_layoutPanel);

    // Log.
    connect(m_log, &LogSectionView::clearRequested, this, &PokerLogView::clearLog);

    // Error panel and capture controls.
    connect(vm, &PokerLogViewModel::lastErrorMessageChanged, this, &PokerLogView::updateErrorPanel);
    updateErrorPanel();

    // Changes made after the screen was shown: region edits rebuild the engine,
    // and the capture rate and width are kept for the next launch.
    connect(vm, &PokerLogViewModel::fullConfigChanged, this, [this] {
        if (m_appeared)
            m_vm->scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
    });
    // The region layout and the preset it came from are kept on every change, so
    // the next launch starts from them.
    connect(vm, &PokerLogViewModel::fullConfigChanged, this, [this] { m_settings.setRoiConfig(m_vm->fullConfig()); });
    connect(vm, &PokerLogViewModel::selectedPresetNameChanged, this,
            [this] { m_settings.setSelectedPresetName(m_vm->selectedPresetName()); });
    connect(vm, &PokerLogViewModel::fpsChanged, this, [this] {
        if (m_appeared)
            m_settings.setFps(m_vm->fps());
    });
    connect(vm, &PokerLogViewModel::targetWidthChanged, this, [this] {
        if (m_appeared)
            m_settings.setTargetWidth(m_vm->targetWidth());
    });
}

void PokerLogView::updateAdvice()
{
    m_advice->setInputs(m_vm->lastRecognition(), &activeAdviceEngine());
}

void PokerLogView::updateErrorPanel()
{
    const auto &message = m_vm->lastErrorMessage();
    m_errorMessage->setText(message.value_or(QString()));
    m_errorPanel->setVisible(message.has_value());
}

void PokerLogView::updateEditingCaption()
{
    m_preview->setEditingTitle(editingCaption());
}

// ---- lifecycle ----

void PokerLogView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous() && !m_appeared)
        appear();
}

void PokerLogView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window is still the shown tab; only a real hide ends the session.
    if (!event->spontaneous() && m_appeared)
        disappear();
}

void PokerLogView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // After this frame has been painted and flushed, not in the middle of it.
    if (m_vm->isModelWorkHeld())
        QMetaObject::invokeMethod(this, &PokerLogView::releaseModelWork, Qt::QueuedConnection);
}

void PokerLogView::releaseModelWork()
{
    m_firstFrameTimer.stop();
    m_vm->releaseModelWork();
}

void PokerLogView::appear()
{
    m_appeared = true;
    const std::uint64_t appearance = ++m_appearance;
    // Painting the whole screen is the longest the GUI thread is busy here: the
    // models load once it is on screen, with the slots showing they are loading.
    m_vm->holdModelWork();
    m_firstFrameTimer.start();
    syncSettingsOnAppear();
    refreshDisplays().then(this, [this, appearance] { continueAppearance(appearance); });
    scheduleTilePass();
}

void PokerLogView::continueAppearance(std::uint64_t appearance)
{
    // Hidden (or shown again) while the displays were listed: the services this
    // would start must not run behind a hidden screen.
    if (appearance != m_appearance || !m_appeared)
        return;
    m_vm->startCPUMonitoring();
    m_vm->setAvailablePresets(m_presetsStore->loadAll());
    // The models load on the model worker; the Models panel shows them loading.
    m_vm->reloadModels(storedModelPaths());
    m_vm->scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
    m_vm->setLogFlushHandler([this](const QStringList &lines) { persistLogLines(lines); });
    m_vm->logBufferService().start(PokerLogViewModel::kLogFlushInterval, m_vm->logBatchForwarder());
}

void PokerLogView::disappear()
{
    m_appeared = false;
    ++m_appearance;
    releaseModelWork();
    m_tileTimer.stop();
    stopOnDisappear();
}

void PokerLogView::syncSettingsOnAppear()
{
    m_settings.copyInto(*m_vm);
    restoreRegionLayout();
    // The stored count also decides the player areas, so a count of 6 never
    // sits beside nine areas after a restart.
    adjustPlayerSlots(m_vm->playersCount());
    const double height = m_settings.previewHeight();
    m_preview->setHeights(height, height);
    // Auto-capture resumes with its stored switch; live export never starts here.
    if (m_vm->autoCaptureEnabled())
        m_vm->startAutoCapture();
}

void PokerLogView::restoreRegionLayout()
{
    const Expected<std::optional<OCRROIConfig>> stored = m_settings.roiConfig();
    if (!stored)
        qWarning("The stored region layout was ignored: %s", qUtf8Printable(stored.error()));
    else if (*stored)
        m_vm->setFullConfig(**stored);
    if (const std::optional<QString> preset = m_settings.selectedPresetName())
        m_vm->setSelectedPresetName(preset);
}

QFuture<void> PokerLogView::refreshDisplays()
{
    return m_displaySource->availableDisplays().then(
        this, [this](const Expected<std::vector<CaptureDisplay>> &listed) {
            if (!listed) {
                m_vm->setLastErrorMessage(QStringLiteral("Failed to list screens: ") + listed.error());
                return;
            }
            m_displays = *listed;
            if (!m_selectedDisplayID && !m_displays.empty())
                m_selectedDisplayID = m_displays.front().id;
            m_vm->setDisplays(m_displays);
            m_vm->setSelectedDisplayID(m_selectedDisplayID);
        });
}

void PokerLogView::scheduleTilePass()
{
    // The interval is read again before every wait, so a new rate applies from
    // the next pass.
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        SessionScheduler::fromSeconds(m_vm->tilesRefreshInterval()));
    m_tileTimer.start(wait);
}

void PokerLogView::refreshTiles()
{
    const auto &recognition = m_vm->lastRecognition();
    if (recognition) {
        m_vm->setDisplayedPlayers(recognition->players);
        m_vm->setDisplayedBoardCards(recognition->table.communityCards);
        m_vm->setDisplayedPot(recognition->table.pot);
    } else {
        static const std::vector<PlayerInfo> noPlayers;
        static const std::vector<Card> noCards;
        m_vm->setDisplayedPlayers(noPlayers);
        m_vm->setDisplayedBoardCards(noCards);
        m_vm->setDisplayedPot(std::nullopt);
    }
}

void PokerLogView::stopOnDisappear()
{
    m_vm->stopCapture();
    m_vm->stopCPUMonitoring();
    m_vm->stopLogFlushing();
}

// ---- the log ----

void PokerLogView::persistLogLines(const QStringList &lines)
{
    if (lines.isEmpty() || !m_modelContext)
        return;
    QList<LogEntry> entries;
    entries.reserve(lines.size());
    for (const QString &line : lines)
        entries.append(LogEntry{0, QDateTime::currentDateTime(), line});
    // Inserted and trimmed in one transaction, so the store never holds more
    // than the limit and a flush waits for the disk once.
    const auto stored = m_modelContext->appendLogEntries(entries, kLogLimit);
    if (!stored) {
        // A log that cannot be stored (read-only file, full disk) is the user's
        // to fix: say so in the window, and keep the lines in view meanwhile.
        qWarning("Session log lines were not stored: %s", qUtf8Printable(stored.error()));
        m_vm->setLastErrorMessage(stored.error());
        m_logs.append(entries);
        if (m_logs.size() > kLogLimit)
            m_logs.remove(0, m_logs.size() - kLogLimit);
        m_log->setLogs(m_logs);
        return;
    }

    // The usual case: the new lines are the newest, so the shown log is the old
    // one plus the batch, cut to the limit, with no need to read 500 rows back.
    // After a failure, or when the clock went back, the store is read again.
    bool inOrder = true;
    for (qsizetype i = 0; inOrder && i < entries.size(); ++i) {
        const QDateTime &previous = i > 0 ? entries[i - 1].timestamp
                                          : (m_logs.isEmpty() ? entries[0].timestamp : m_logs.last().timestamp);
        inOrder = entries[i].isStored() && entries[i].timestamp >= previous;
    }
    if (!inOrder) {
        reloadLogs();
        return;
    }
    m_logs.append(entries);
    if (m_logs.size() > kLogLimit)
        m_logs.remove(0, m_logs.size() - kLogLimit);
    m_logReloadQueued = false; // the store's change notices are this batch
    m_log->setLogs(m_logs);
}

void PokerLogView::clearLog()
{
    if (m_modelContext) {
        if (auto cleared = m_modelContext->deleteAllLogEntries(); !cleared)
            qWarning("The session log was not cleared: %s", qUtf8Printable(cleared.error()));
        reloadLogs();
    }
    m_vm->setLastLogLine(QString());
}

void PokerLogView::scheduleLogReload()
{
    // Several changes may come in a row (a flush, a clear): read the store once afterwards.
    if (m_logReloadQueued)
        return;
    m_logReloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_logReloadQueued)
                reloadLogs();
        },
        Qt::QueuedConnection);
}

void PokerLogView::reloadLogs()
{
    m_logReloadQueued = false;
    if (!m_modelContext)
        return;
    auto entries = m_modelContext->logEntries();
    if (!entries) {
        qWarning("The session log could not be read: %s", qUtf8Printable(entries.error()));
        return;
    }
    m_logs = std::move(*entries);
    m_log->setLogs(m_logs);
}

// ---- capture ----

QFuture<void> PokerLogView::toggleCapture()
{
    m_vm->setDisplays(m_displays);
    m_vm->setSelectedDisplayID(m_selectedDisplayID);
    return m_vm->toggleCapture();
}

QFuture<void> PokerLogView::retryCapture()
{
    if (m_vm->isCapturing()) {
        m_vm->setLastErrorMessage(std::nullopt);
        return QtFuture::makeReadyFuture();
    }
    m_vm->setDisplays(m_displays);
    m_vm->setSelectedDisplayID(m_selectedDisplayID);
    return m_vm->toggleCapture().then(this, [this] {
        if (m_vm->isCapturing())
            m_vm->setLastErrorMessage(std::nullopt);
        else
            refreshDisplays();
    });
}

std::optional<QUrl> PokerLogView::screenRecordingSettingsUrl()
{
    // X11 grants screen capture to any client of the display: there is no
    // permission page to send the user to.
    return std::nullopt;
}

void PokerLogView::openScreenRecordingSettings()
{
    if (const auto url = screenRecordingSettingsUrl(); url && url->isValid())
        QDesktopServices::openUrl(*url);
}

void PokerLogView::setSelectedDisplayID(std::optional<quint32> id)
{
    m_selectedDisplayID = id;
    m_vm->setSelectedDisplayID(id);
}

// ---- regions, preview and settings ----

void PokerLogView::selectROI(const QString &regionId)
{
    m_vm->setSelectedROIId(regionId);
    m_vm->setExclusiveEdit(true);
    // The arrow keys now nudge the region: the button or tile that asked keeps
    // no focus for them.
    if (m_regionEditor)
        m_regionEditor->takeKeyboard();
}

void PokerLogView::deselectROI()
{
    m_vm->setExclusiveEdit(false);
    m_vm->setSelectedROIId(std::nullopt);
}

std::optional<QString> PokerLogView::editingCaption() const
{
    if (!m_vm->exclusiveEdit() || !m_vm->selectedROIId())
        return std::nullopt;
    return QStringLiteral("Editing: ") + PokerLogViewModel::roiDisplayName(*m_vm->selectedROIId());
}

void PokerLogView::commitPreviewHeight(double height)
{
    m_settings.setPreviewHeight(height);
}

void PokerLogView::playersCountChanged(int count)
{
    if (m_vm->isApplyingPreset())
        return;
    m_settings.setPlayersCount(count);
    adjustPlayerSlots(count);
}

void PokerLogView::adjustPlayerSlots(int count)
{
    const auto adjusted = PlayerSlotLayout::adjusted(m_vm->fullConfig(), count);
    if (!adjusted)
        return;
    m_vm->setFullConfig(*adjusted);
    m_vm->scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
}

void PokerLogView::setStoredThreshold(const QString &name, double value)
{
    if (!SessionSettings::thresholdNames().contains(name))
        return;
    m_settings.setThreshold(name, value);
    // The threshold names are the coordinator's property names.
    m_vm->setProperty(name.toLatin1().constData(), value);
    m_vm->scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
}

void PokerLogView::setAutoCaptureInterval(double seconds)
{
    m_vm->setAutoCaptureInterval(SessionSettings::clampInterval(seconds, 1, 300));
    m_settings.setAutoCaptureInterval(m_vm->autoCaptureInterval());
}

void PokerLogView::setDatasetUsesML(bool value)
{
    m_settings.setDatasetUsesML(value);
    m_vm->setDatasetUsesML(value);
}

void PokerLogView::setSaveCardCrops(bool value)
{
    m_settings.setSaveCardCrops(value);
    m_vm->setSaveCardCrops(value);
}

void PokerLogView::setLiveExportInterval(double seconds)
{
    m_vm->setLiveExportInterval(SessionSettings::clampInterval(seconds, 1, 60));
    m_settings.setLiveExportInterval(m_vm->liveExportInterval());
}

PokerLogViewModel::ModelPaths PokerLogView::storedModelPaths() const
{
    return PokerLogViewModel::ModelPaths{m_settings.modelPath(0), m_settings.modelPath(1), m_settings.modelPath(2),
                                         m_settings.modelPath(3)};
}

QFuture<void> PokerLogView::installPickedModel(const QString &source, int slot)
{
    if (slot < 0 || slot > 3)
        return QtFuture::makeReadyFuture();
    // On failure the coordinator shows the reason; no setting changes.
    return m_vm->installModel(source, static_cast<ModelsManager::ModelSlot>(slot))
        .then(this, [this, slot](const std::optional<QString> &installed) {
            if (installed)
                m_settings.setModelPath(slot, *installed);
        });
}

QFuture<void> PokerLogView::resetModelSlot(int slot)
{
    if (slot < 0 || slot > 3)
        return QtFuture::makeReadyFuture();
    m_settings.setModelPath(slot, std::nullopt);
    // The other slots as last asked for, which includes an install whose
    // setting is not written yet.
    PokerLogViewModel::ModelPaths paths = m_vm->requestedModelPaths();
    std::optional<QString> *const bySlot[4] = {&paths.playerDetector, &paths.boardDetector, &paths.classifier,
                                              &paths.strategy};
    bySlot[slot]->reset();
    return m_vm->reloadModels(paths);
}

void PokerLogView::toggleAutoCapture()
{
    m_vm->setAutoCaptureEnabled(!m_vm->autoCaptureEnabled());
    m_settings.setAutoCaptureEnabled(m_vm->autoCaptureEnabled());
    if (m_vm->autoCaptureEnabled())
        m_vm->startAutoCapture();
    else
        m_vm->stopAutoCapture();
}

QFuture<void> PokerLogView::captureDatasetOnce()
{
    return m_vm->saveDatasetSnapshot();
}

void PokerLogView::toggleLiveExport()
{
    if (m_vm->liveExportEnabled())
        m_vm->startLiveExport();
    else
        m_vm->stopLiveExport();
    m_settings.setLiveExportEnabled(m_vm->liveExportEnabled());
}

void PokerLogView::applyLiveExportSettings()
{
    m_settings.setLiveExportURL(m_vm->liveExportURL());
    m_settings.setLiveExportInterval(m_vm->liveExportInterval());
}

} // namespace quorvel
