/*
 * Builds the inspector column from the model's state and swaps its sections when that state asks
 * for others. Each change signal from the model runs refresh(), which asks panelFor() for the
 * wanted column, calls rebuild() if the panel or the active layer differs from what was last
 * built, and then refreshes the sections that exist. A section the current column lacks has a null
 * pointer, so refresh() depends on rebuild() resetting all of them.
 */
#include "annotator/views/inspector/AnnotatorInspector.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/inspector/BoardSection.h"
#include "annotator/views/inspector/LayerPicker.h"
#include "annotator/views/inspector/PlayerCardsSection.h"
#include "annotator/views/inspector/PlayerValuesSection.h"
#include "annotator/views/inspector/TokensSection.h"
#include "widgets/controls/Divider.h"

#include <QScopeGuard>
#include <QVBoxLayout>

namespace quorvel {

AnnotatorInspector::AnnotatorInspector(VisualizerViewModel &model, QWidget *parent)
    : MaterialCard(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("annotatorInspector"));
    setMinimumWidth(kMinimumWidth);
    setMaximumWidth(kMaximumWidth);
    // With a Maximum vertical policy the size hint is the upper limit, so the card ends below its
    // last section instead of stretching down the editor area.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(10, 10, 10, 10);
    m_column->setSpacing(10);
    m_column->setAlignment(Qt::AlignTop);
    connect(&m_model, &VisualizerViewModel::changed, this, &AnnotatorInspector::refresh);
    // Comes after the layout is set up, because this first call may already fill m_column.
    refresh();
}

QSize AnnotatorInspector::sizeHint() const
{
    return QSize(400, MaterialCard::sizeHint().height());
}

void AnnotatorInspector::setBatchToolsFactory(BatchToolsFactory factory)
{
    m_batchTools = std::move(factory);
    // Neither the panel nor the layer has changed here, so clearing the flag is what makes
    // refresh() rebuild with the new tools.
    m_built = false;
    refresh();
}

AnnotatorInspector::Panel AnnotatorInspector::panelFor(const VisualizerViewModel &model)
{
    const VisualizerState &state = model.state();
    if (!state.editMode || !state.manifest)
        return Panel::none;
    // Tested before the layer: a selected player keeps the player column even on the board layer,
    // where rebuild() puts the board section into it.
    if (model.selectedPlayer())
        return Panel::player;
    return state.activeLayer == EditLayer::board ? Panel::board : Panel::none;
}

void AnnotatorInspector::refresh()
{
    const Panel panel = panelFor(m_model);
    const EditLayer layer = m_model.state().activeLayer;
    // The layer counts as well as the panel, since the player column holds different sections per
    // layer. While both stay the same the widgets live on, which keeps the focus and any
    // half-typed text in them.
    if (!m_built || panel != m_panel || layer != m_layer) {
        m_panel = panel;
        m_layer = layer;
        rebuild();
    }
    setVisible(panel != Panel::none);
    // rebuild() leaves m_picker null for this panel, so the calls below must not be reached.
    if (panel == Panel::none)
        return;
    m_picker->refresh();
    if (m_values)
        m_values->refresh();
    if (m_tokens)
        m_tokens->refresh();
    if (m_cards)
        m_cards->refresh();
    if (m_board) {
        m_board->refresh();
        // A selected board card or pot is edited on the canvas until the selection ends.
        m_board->setEnabled(!m_model.state().selectedBoardIdx && !m_model.state().selectedPot);
    }
}

void AnnotatorInspector::addDivider(int above, int below)
{
    // The layout already puts its own spacing around the divider, so just the excess is added:
    // with a spacing of 10, a gap of 14 adds 4, while a gap of 5 gives -5 and adds 0.
    m_column->addSpacing(above - m_column->spacing() > 0 ? above - m_column->spacing() : 0);
    m_column->addWidget(new Divider(Qt::Horizontal, this));
    m_column->addSpacing(below - m_column->spacing() > 0 ? below - m_column->spacing() : 0);
}

void AnnotatorInspector::addBatchTools()
{
    if (!m_batchTools)
        return;
    if (QWidget *widget = m_batchTools(m_panel, this))
        m_column->addWidget(widget);
}

void AnnotatorInspector::rebuild()
{
    m_built = true;
    // takeAt() hands over the layout item but not its widget, so the two are disposed of
    // separately; spacers have no widget.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree now, deleted once the click that led here has returned.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_picker = nullptr;
    m_values = nullptr;
    m_tokens = nullptr;
    m_cards = nullptr;
    m_board = nullptr;
    if (m_panel == Panel::none)
        return;

    m_picker = new LayerPicker(m_model, this);
    // Widgets added to a column already on screen would only appear after the
    // next turn of the event loop; the column is whole at once instead.
    const auto showAll = qScopeGuard([this] {
        // Runs on leaving rebuild() by either path below, once the batch tools are in. The
        // sections' own refresh() follows and hides the parts that do not apply.
        for (int i = 0; i < m_column->count(); ++i)
            if (QWidget *widget = m_column->itemAt(i)->widget())
                widget->setVisible(true);
    });
    const auto addBoard = [this] {
        m_board = new BoardSection(m_model, this);
        m_column->addWidget(m_board);
    };
    if (m_panel == Panel::board) {
        m_column->addWidget(m_picker);
        addBoard();
        addBatchTools();
        return;
    }
    m_column->addSpacing(5);
    m_column->addWidget(m_picker);
    addDivider(5, 5);
    switch (m_layer) {
    case EditLayer::tokens:
        m_values = new PlayerValuesSection(m_model, this);
        m_column->addWidget(m_values);
        addDivider(0, 0);
        m_tokens = new TokensSection(m_model, this);
        m_column->addWidget(m_tokens);
        break;
    case EditLayer::cards:
        m_cards = new PlayerCardsSection(m_model, this);
        m_column->addWidget(m_cards);
        break;
    case EditLayer::board:
        addBoard();
        break;
    }
    addBatchTools();
}

} // namespace quorvel
