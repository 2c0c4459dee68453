#pragma once

#include "annotator/EditLayer.h"
#include "widgets/controls/MaterialCard.h"

#include <functional>

class QVBoxLayout;

namespace quorvel {

class BoardSection;
class LayerPicker;
class PlayerCardsSection;
class PlayerValuesSection;
class TokensSection;
class VisualizerViewModel;

// The inspector column beside the canvas, 340 to 420 points wide. For the
// selected player: the layer picker, the player's values (tokens layer), the
// active layer's section and its batch tools; on the board layer without such
// a player, the picker, the board section and the board's batch tools. Absent
// with edit mode off, without a manifest, or without a player on the tokens
// and player-cards layers.
class AnnotatorInspector : public MaterialCard {
    Q_OBJECT
public:
    enum class Panel { none, player, board };
    // Makes the batch tools placed below the layer's section of a column: the
    // widget shows the tools that belong to the active layer, each after a
    // divider of its own. The batch tools sit above this library, so whoever
    // builds the screen hands them in; without a factory there are none.
    using BatchToolsFactory = std::function<QWidget *(Panel, QWidget *parent)>;
    static constexpr int kMinimumWidth = 340;
    static constexpr int kMaximumWidth = 420;

    explicit AnnotatorInspector(VisualizerViewModel &model, QWidget *parent = nullptr);

    void setBatchToolsFactory(BatchToolsFactory factory);
    // Which column the state asks for now.
    static Panel panelFor(const VisualizerViewModel &model);
    Panel panel() const { return m_panel; }

    QSize sizeHint() const override;

private:
    void refresh();
    void rebuild();
    void addDivider(int above, int below);
    void addBatchTools();

    VisualizerViewModel &m_model;
    BatchToolsFactory m_batchTools;
    QVBoxLayout *m_column;
    Panel m_panel = Panel::none;
    EditLayer m_layer = EditLayer::cards;
    bool m_built = false;

    LayerPicker *m_picker = nullptr;
    PlayerValuesSection *m_values = nullptr;
    TokensSection *m_tokens = nullptr;
    PlayerCardsSection *m_cards = nullptr;
    BoardSection *m_board = nullptr;
};

} // namespace quorvel
