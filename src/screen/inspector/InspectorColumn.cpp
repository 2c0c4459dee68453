/*
 * Connects the inspector's cards to the screen and its coordinator in both directions. The
 * constructor builds the cards first and then runs one bind step per group, in which small reader
 * functions copy a current value into a card; they are connected to change notifications and also
 * called once for the starting state. User actions travel the other way, as card signals that call
 * the screen or the coordinator. Model installs and resets take a longer path: a busy flag per
 * slot is raised, the work starts from the event loop, and the flag falls when the returned future
 * finishes.
 */
#include "screen/inspector/InspectorColumn.h"

#include "widgets/controls/CardChrome.h"
#include "screen/inspector/ControlsCaptureView.h"
#include "screen/inspector/ControlsDatasetView.h"
#include "screen/inspector/ControlsLiveExportView.h"
#include "screen/inspector/ControlsModelsView.h"
#include "screen/inspector/ControlsPerfView.h"
#include "screen/PokerLogView.h"
#include "screen/SessionSettings.h"

#include <QFileDialog>
#include <QTimer>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// What each threshold's change notification is, by name.
using ThresholdSignal = void (PokerLogViewModel::*)();
// The name serves as the key both for reading the stored threshold and for finding the slider row,
// so it has to match the settings and the card's threshold list exactly. A new threshold needs an
// entry here, or its row gets neither a starting value nor later updates from this column.
const std::array<std::pair<const char *, ThresholdSignal>, 8> kThresholdSignals{{
    {"textIoU", &PokerLogViewModel::textIoUChanged},
    {"textCenterMaxDist", &PokerLogViewModel::textCenterMaxDistChanged},
    {"detMinConfPlayer", &PokerLogViewModel::detMinConfPlayerChanged},
    {"detMinConfBoard", &PokerLogViewModel::detMinConfBoardChanged},
    {"detMinConfPot", &PokerLogViewModel::detMinConfPotChanged},
    {"textZoneDetMinConf", &PokerLogViewModel::textZoneDetMinConfChanged},
    {"clsMinConf", &PokerLogViewModel::clsMinConfChanged},
    {"clsBackMinConf", &PokerLogViewModel::clsBackMinConfChanged},
}};

} // namespace

// Slot 3 alone takes the XGBoost filter; any other number, even one out of range, gets the ONNX
// one.
QString InspectorColumn::modelFileFilter(int slot)
{
    return slot == 3 ? QStringLiteral("XGBoost models (*.json *.ubj)") : QStringLiteral("ONNX models (*.onnx)");
}

std::optional<QString> InspectorColumn::pickWithDialog(int slot, QWidget *parent)
{
    const QString path = QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a Model"), QString(),
                                                      modelFileFilter(slot));
    // A cancelled dialog returns an empty path, which becomes "none" so that callers can tell it
    // from a choice.
    if (path.isEmpty())
        return std::nullopt;
    return path;
}

// The screen is held by reference and read by the handlers below, so it must outlive the column.
InspectorColumn::InspectorColumn(PokerLogView &screen, QWidget *parent) : QScrollArea(parent), m_screen(screen)
{
    setObjectName(QStringLiteral("inspector"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An always visible bar keeps the width left for the cards the same whether or not the content
    // needs scrolling.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("inspectorContent"));
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);

    m_capture = new ControlsCaptureView;
    auto *layoutBox = new QWidget;
    layoutBox->setObjectName(QStringLiteral("layoutPanelSlot"));
    m_layoutSlot = new QVBoxLayout(layoutBox);
    m_layoutSlot->setContentsMargins(0, 0, 0, 0);
    m_models = new ControlsModelsView;
    m_dataset = new ControlsDatasetView;
    m_perf = new ControlsPerfView;
    m_liveExport = new ControlsLiveExportView;
    // The order here fixes both the display order and the indexes in m_cards. The Layout card is
    // addressed elsewhere as index 1, so moving it means changing those uses too.
    const std::array<std::pair<QWidget *, std::optional<int>>, 6> cards{{
        {m_capture, std::nullopt},
        {layoutBox, std::nullopt},
        {m_models, 140},
        {m_dataset, 120},
        {m_perf, 80},
        {m_liveExport, std::nullopt},
    }};
    for (std::size_t i = 0; i < cards.size(); ++i) {
        m_cards[i] = new CardChrome(cards[i].first, cards[i].second, m_content);
        layout->addWidget(m_cards[i]);
    }
    m_cards[1]->hide(); // until the Layout panel is set
    layout->addSpacing(8);
    // Takes up spare height, so that in a tall window the cards stay at the top at their own
    // heights.
    layout->addStretch(1);
    setWidget(m_content);

    // The bind steps write starting values into the cards, so they must come after all the views
    // have been created.
    bindCapture();
    bindModels();
    bindDataset();
    bindPerf();
    bindLiveExport();
}

QSize InspectorColumn::sizeHint() const
{
    // Only the width is replaced: the column asks for 380, and a splitter or layout may still move
    // it between the minimum and maximum set in the constructor.
    return {kIdealWidth, QScrollArea::sizeHint().height()};
}

void InspectorColumn::setLayoutPanel(QWidget *panel)
{
    // Taking an item out of a layout deletes neither the item nor its widget, so both are deleted
    // here. The previous panel is gone before the new one is added, so the caller must not pass
    // the panel already held, nor use an old one afterwards.
    while (QLayoutItem *item = m_layoutSlot->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (panel)
        m_layoutSlot->addWidget(panel);
    // A null panel leaves the slot empty and hides the whole frame, so no blank card remains
    // between Capture and Models.
    m_cards[1]->setVisible(panel != nullptr);
}

// ---- capture ----

void InspectorColumn::bindCapture()
{
    PokerLogViewModel &vm = m_screen.vm();
    ControlsCaptureView *view = m_capture;
    const auto capturing = [this] { m_capture->setCapturing(m_screen.vm().isCapturing()); };
    const auto fps = [this] { m_capture->setFps(m_screen.vm().fps()); };
    const auto width = [this] { m_capture->setTargetWidth(m_screen.vm().targetWidth()); };
    connect(&vm, &PokerLogViewModel::isCapturingChanged, this, capturing);
    connect(&vm, &PokerLogViewModel::fpsChanged, this, fps);
    connect(&vm, &PokerLogViewModel::targetWidthChanged, this, width);
    // The screen copies its own list and selection into the coordinator after
    // changing them, so these notifications say when to read the screen's.
    connect(&vm, &PokerLogViewModel::displaysChanged, this, &InspectorColumn::updateCaptureDisplays);
    connect(&vm, &PokerLogViewModel::selectedDisplayIDChanged, this, &InspectorColumn::updateCaptureDisplays);
    // Notifications report later changes only; these direct calls fill the card with what the
    // coordinator holds now.
    capturing();
    fps();
    width();
    updateCaptureDisplays();

    // Requests do not alter the card here. The button changes when isCapturingChanged arrives, so
    // it follows what the coordinator reports and not the click.
    connect(view, &ControlsCaptureView::toggleCaptureRequested, this, [this] { m_screen.toggleCapture(); });
    connect(view, &ControlsCaptureView::refreshSourcesRequested, this, [this] { m_screen.refreshDisplays(); });
    connect(view, &ControlsCaptureView::selectedDisplayIDChangeRequested, this,
            [this](std::optional<quint32> id) { m_screen.setSelectedDisplayID(id); });
    // The screen keeps both in the settings when they change.
    connect(view, &ControlsCaptureView::fpsChangeRequested, this, [this](double v) { m_screen.vm().setFps(v); });
    connect(view, &ControlsCaptureView::targetWidthChangeRequested, this,
            [this](double v) { m_screen.vm().setTargetWidth(v); });
}

void InspectorColumn::updateCaptureDisplays()
{
    // The list goes in before the selection, so that the selected display is set against the new
    // list and not the old one.
    m_capture->setDisplays(m_screen.screenDisplays());
    m_capture->setSelectedDisplayID(m_screen.selectedDisplayID());
}

// ---- models and thresholds ----

void InspectorColumn::bindModels()
{
    PokerLogViewModel &vm = m_screen.vm();
    connect(&vm, &PokerLogViewModel::playerModelSlotChanged, this, [this] { updateSlot(0); });
    connect(&vm, &PokerLogViewModel::boardModelSlotChanged, this, [this] { updateSlot(1); });
    connect(&vm, &PokerLogViewModel::classifierModelSlotChanged, this, [this] { updateSlot(2); });
    connect(&vm, &PokerLogViewModel::strategyModelSlotChanged, this, [this] { updateSlot(3); });
    // One loading flag covers the four models, so a change of it redraws every slot, not just the
    // one whose file was replaced.
    connect(&vm, &PokerLogViewModel::isLoadingModelsChanged, this, [this] {
        for (int slot = 0; slot < 4; ++slot)
            updateSlot(slot);
    });
    for (int slot = 0; slot < 4; ++slot)
        updateSlot(slot);

    // Each slider shows the stored setting; the setter writes the setting first,
    // so the coordinator's notification finds the new value there.
    for (const auto &[name, changed] : kThresholdSignals) {
        // Each reader outlives this loop pass, so it keeps its own copy of the key.
        const QString key = QLatin1String(name);
        const auto show = [this, key] { m_models->setThresholdValue(key, m_screen.settings().threshold(key)); };
        connect(&vm, changed, this, show);
        show();
    }

    connect(m_models, &ControlsModelsView::thresholdChangeRequested, this,
            [this](const QString &name, double value) { m_screen.setStoredThreshold(name, value); });
    connect(m_models, &ControlsModelsView::pickRequested, this, &InspectorColumn::pickModelFile);
    connect(m_models, &ControlsModelsView::resetRequested, this, &InspectorColumn::resetModelSlot);
}

// Rebuilds a slot's whole display from the coordinator plus this column's busy flag, so any
// change, however small, goes through the same call. A slot outside 0 to 3 is ignored.
void InspectorColumn::updateSlot(int slot)
{
    const PokerLogViewModel &vm = m_screen.vm();
    ControlsModelsView::Slot shown;
    switch (slot) {
    case 0:
        // The values are matched to the fields of Slot by position: file name, labels, validity,
        // busy, loading, problem. The two neighbouring booleans could be swapped without a compile
        // error, so keep the order in all four cases.
        shown = {vm.playerDetectorFileName(), vm.playerDetectorLabels(), vm.playerModelValidity(), m_busy[0], vm.isLoadingModels(),
                 vm.playerModelInfo().problem};
        break;
    case 1:
        shown = {vm.boardDetectorFileName(), vm.boardDetectorLabels(), vm.boardModelValidity(), m_busy[1], vm.isLoadingModels(),
                 vm.boardModelInfo().problem};
        break;
    case 2:
        shown = {vm.classifierFileName(), vm.classifierLabels(), vm.classifierModelValidity(), m_busy[2], vm.isLoadingModels(),
                 vm.classifierModelInfo().problem};
        break;
    case 3:
        shown = {vm.strategyFileName(), vm.strategyLabels(), vm.strategyModelValidity(), m_busy[3], vm.isLoadingModels(),
                 vm.strategyModelInfo().problem};
        break;
    default:
        return;
    }
    m_models->setSlot(slot, shown);
}

void InspectorColumn::pickModelFile(int slot)
{
    // The range test comes first because it guards the array access after it. A busy slot drops
    // the request; it is not queued.
    if (slot < 0 || slot > 3 || m_busy[slot])
        return;
    // Without a picker the result is the same as a cancelled choice. The top-level window is
    // passed as parent, so a dialog belongs to the whole window and not to this narrow column.
    const std::optional<QString> chosen = m_picker ? m_picker(slot, window()) : std::nullopt;
    if (!chosen || chosen->isEmpty())
        return;
    // The path is copied into the operation, which runs after this function has returned and its
    // local choice is gone.
    runSlotOperation(slot, [this, slot, source = *chosen] { return m_screen.installPickedModel(source, slot); });
}

void InspectorColumn::resetModelSlot(int slot)
{
    if (slot < 0 || slot > 3 || m_busy[slot])
        return;
    // Shares the busy handling of an install, so a reset and an install of the same slot exclude
    // each other. No question is asked here before the reset.
    runSlotOperation(slot, [this, slot] { return m_screen.resetModelSlot(slot); });
}

void InspectorColumn::runSlotOperation(int slot, const std::function<QFuture<void>()> &operation)
{
    // Raised before the timer is set, so a second request arriving before the operation starts is
    // already refused. For slot 2: m_busy[2] becomes true, the card disables its buttons, the
    // operation runs on a later pass, and its completion clears the flag and redraws. Other slots
    // have their own flags and are not held back.
    m_busy[slot] = true;
    updateSlot(slot);
    // The pick returns at once; the operation starts on the next pass and the
    // slot stays busy until its models are loaded.
    QTimer::singleShot(0, this, [this, slot, operation] {
        // Passing the column as context runs the continuation in its thread, where widgets may be
        // touched, and drops it if the column has been destroyed. The flag is cleared before the
        // redraw because updateSlot reads it.
        operation().then(this, [this, slot] {
            m_busy[slot] = false;
            updateSlot(slot);
        });
    });
}

// ---- dataset ----

void InspectorColumn::bindDataset()
{
    PokerLogViewModel &vm = m_screen.vm();
    const auto enabled = [this] { m_dataset->setAutoCaptureEnabled(m_screen.vm().autoCaptureEnabled()); };
    const auto interval = [this] { m_dataset->setAutoCaptureInterval(m_screen.vm().autoCaptureInterval()); };
    // The two switches show the stored settings, which their setters write first.
    const auto usesML = [this] { m_dataset->setDatasetUsesML(m_screen.settings().datasetUsesML()); };
    const auto crops = [this] { m_dataset->setSaveCardCrops(m_screen.settings().saveCardCrops()); };
    // Both answers are read together, and are asked for again when capturing starts or stops and
    // when the preview image changes.
    const auto availability = [this] {
        const PokerLogViewModel &model = m_screen.vm();
        m_dataset->setSnapshotAvailability(model.canSaveDatasetSnapshot(), model.canAutoCapture());
    };
    connect(&vm, &PokerLogViewModel::autoCaptureEnabledChanged, this, enabled);
    connect(&vm, &PokerLogViewModel::isCapturingChanged, this, availability);
    connect(&vm, &PokerLogViewModel::lastPreviewImageChanged, this, availability);
    connect(&vm, &PokerLogViewModel::autoCaptureIntervalChanged, this, interval);
    connect(&vm, &PokerLogViewModel::datasetUsesMLChanged, this, usesML);
    connect(&vm, &PokerLogViewModel::saveCardCropsChanged, this, crops);
    enabled();
    availability();
    interval();
    usesML();
    crops();

    // The card is not switched here; it follows autoCaptureEnabledChanged once the screen has
    // acted.
    connect(m_dataset, &ControlsDatasetView::toggleAutoRequested, this, [this] { m_screen.toggleAutoCapture(); });
    connect(m_dataset, &ControlsDatasetView::captureOnceRequested, this, [this] { m_screen.captureDatasetOnce(); });
    connect(m_dataset, &ControlsDatasetView::autoCaptureIntervalChangeRequested, this,
            [this](double seconds) { m_screen.setAutoCaptureInterval(seconds); });
    connect(m_dataset, &ControlsDatasetView::datasetUsesMLChangeRequested, this, [this, usesML](bool value) {
        m_screen.setDatasetUsesML(value);
        usesML(); // also when the coordinator already held the value
    });
    connect(m_dataset, &ControlsDatasetView::saveCardCropsChangeRequested, this, [this, crops](bool value) {
        m_screen.setSaveCardCrops(value);
        // Read back directly for the same reason as above: a setter that changes nothing may send
        // no notification, and the switch would then keep the user's position instead of the
        // stored one.
        crops();
    });
}

// ---- performance ----

void InspectorColumn::bindPerf()
{
    // Passes the load on as a fraction; the card turns it into a percentage, so 0.5 is shown as
    // "50%".
    const auto cpu = [this] { m_perf->setCpuUsage(m_screen.vm().cpuUsage()); };
    connect(&m_screen.vm(), &PokerLogViewModel::cpuUsageChanged, this, cpu);
    cpu();
}

// ---- live export ----

void InspectorColumn::bindLiveExport()
{
    PokerLogViewModel &vm = m_screen.vm();
    const auto enabled = [this] { m_liveExport->setEnabledValue(m_screen.vm().liveExportEnabled()); };
    const auto url = [this] { m_liveExport->setUrlString(m_screen.vm().liveExportURL()); };
    const auto interval = [this] { m_liveExport->setIntervalSeconds(m_screen.vm().liveExportInterval()); };
    const auto running = [this] { m_liveExport->setRunning(m_screen.vm().liveExportIsRunning()); };
    // Running state and last error have their own notifications, so the card can show an error
    // whether or not the export is running.
    const auto error = [this] { m_liveExport->setLastError(m_screen.vm().lastLiveExportError()); };
    connect(&vm, &PokerLogViewModel::liveExportEnabledChanged, this, enabled);
    connect(&vm, &PokerLogViewModel::liveExportURLChanged, this, url);
    connect(&vm, &PokerLogViewModel::liveExportIntervalChanged, this, interval);
    connect(&vm, &PokerLogViewModel::liveExportIsRunningChanged, this, running);
    connect(&vm, &PokerLogViewModel::lastLiveExportErrorChanged, this, error);
    enabled();
    url();
    interval();
    running();
    error();

    // The switch stores the new value first, then the screen starts or stops the export.
    connect(m_liveExport, &ControlsLiveExportView::enabledChangeRequested, this, [this, enabled](bool value) {
        m_screen.vm().setLiveExportEnabled(value);
        // Puts the switch back to the value the coordinator really holds, before the export is
        // started or stopped.
        enabled();
        m_screen.toggleLiveExport();
    });
    // Text edits go to the coordinator as they are reported, and nothing is read back here; the
    // field is refreshed by liveExportURLChanged.
    connect(m_liveExport, &ControlsLiveExportView::urlStringChangeRequested, this,
            [this](const QString &text) { m_screen.vm().setLiveExportURL(text); });
    connect(m_liveExport, &ControlsLiveExportView::intervalChangeRequested, this, [this, interval](double seconds) {
        m_screen.setLiveExportInterval(seconds);
        // Shows the interval held after the call, so the card agrees with the coordinator even if
        // the requested number was not taken over unchanged.
        interval();
    });
    connect(m_liveExport, &ControlsLiveExportView::applyRequested, this,
            [this] { m_screen.applyLiveExportSettings(); });
}

} // namespace quorvel
