#pragma once

#include <QFuture>
#include <QScrollArea>

#include <array>
#include <functional>
#include <optional>

class QVBoxLayout;

namespace quorvel {

class CardChrome;
class ControlsCaptureView;
class ControlsDatasetView;
class ControlsLiveExportView;
class ControlsModelsView;
class ControlsPerfView;
class PokerLogView;

// The Session screen's inspector column: a scroll view 320 to 520 wide (380
// when it opens) holding, in this order, the Capture, Layout, Models, Dataset,
// Performance and Live Export cards, each in the card chrome. It binds the
// cards to the screen: every value a card shows is read from the screen's
// coordinator or stored settings when it changes, and every user action goes
// to the screen's handler for it. The cards themselves never see the
// coordinator.
class InspectorColumn : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kMinimumWidth = 320;
    static constexpr int kIdealWidth = 380;
    static constexpr int kMaximumWidth = 520;

    // Asks the user for a model file for a slot (0 player-areas detector,
    // 1 board-cards detector, 2 classifier, 3 strategy); none when cancelled.
    using ModelFilePicker = std::function<std::optional<QString>(int slot, QWidget *parent)>;
    // The file dialog: ONNX files for the three card models, XGBoost files
    // (".json", ".ubj") for the strategy model.
    static std::optional<QString> pickWithDialog(int slot, QWidget *parent);
    // The dialog's name filter for a slot.
    static QString modelFileFilter(int slot);

    explicit InspectorColumn(PokerLogView &screen, QWidget *parent = nullptr);

    // The Layout card (its own issue's view, bound by its owner) goes second.
    void setLayoutPanel(QWidget *panel);
    void setModelFilePicker(ModelFilePicker picker) { m_picker = std::move(picker); }

    // Runs the pick for a slot: the picker, then, unless cancelled, the install
    // on a later pass of the event loop. The slot's buttons stay disabled from
    // the choice until the install has finished and the models are loaded again;
    // a reset likewise.
    void pickModelFile(int slot);
    void resetModelSlot(int slot);
    bool isSlotBusy(int slot) const { return m_busy.at(slot); }

    ControlsCaptureView *captureView() const { return m_capture; }
    ControlsModelsView *modelsView() const { return m_models; }
    ControlsDatasetView *datasetView() const { return m_dataset; }
    ControlsPerfView *perfView() const { return m_perf; }
    ControlsLiveExportView *liveExportView() const { return m_liveExport; }
    // The six card frames, in order (the Layout frame is empty until its panel is set).
    const std::array<CardChrome *, 6> &cards() const { return m_cards; }

    QSize sizeHint() const override;

private:
    void bindCapture();
    void bindModels();
    void bindDataset();
    void bindPerf();
    void bindLiveExport();
    void updateSlot(int slot);
    void runSlotOperation(int slot, const std::function<QFuture<void>()> &operation);
    void updateCaptureDisplays();

    PokerLogView &m_screen;
    ModelFilePicker m_picker = &InspectorColumn::pickWithDialog;
    std::array<bool, 4> m_busy{};

    QWidget *m_content = nullptr;
    QVBoxLayout *m_layoutSlot = nullptr;
    std::array<CardChrome *, 6> m_cards{};
    ControlsCaptureView *m_capture = nullptr;
    ControlsModelsView *m_models = nullptr;
    ControlsDatasetView *m_dataset = nullptr;
    ControlsPerfView *m_perf = nullptr;
    ControlsLiveExportView *m_liveExport = nullptr;
};

} // namespace quorvel
