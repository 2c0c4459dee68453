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
    // The batch tools' sections, in the order the inspector places them.
    enum class BatchSection { copyPlayerRegions, copyCardValues, fillPlayerLabels, copyBoardPotRegions, fillBoardLabels };
    // Makes a batch tool's section; none leaves it out.
    using BatchSectionFactory = std::function<QWidget *(BatchSection, VisualizerViewModel &, QWidget *parent)>;
    enum class Panel { none, player, board };
    static constexpr int kMinimumWidth = 340;
    static constexpr int kMaximumWidth = 420;

    explicit AnnotatorInspector(VisualizerViewModel &model, QWidget *parent = nullptr);

    void setBatchSectionFactory(BatchSectionFactory factory);
    // Which column the state asks for now.
    static Panel panelFor(const VisualizerViewModel &model);
    Panel panel() const { return m_panel; }

    QSize sizeHint() const override;

private:
    void refresh();
    void rebuild();
    void addDivider(int above, int below);
    void addBatchSection(BatchSection section);

    VisualizerViewModel &m_model;
    BatchSectionFactory m_batchSections;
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
