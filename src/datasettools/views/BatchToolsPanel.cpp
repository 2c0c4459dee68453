/*
 * Builds a section for each batch tool once, then decides which of them show. Both the inspector,
 * fixed at construction, and the active edit layer, read from the annotator's state, feed that
 * choice, and the panel repeats it whenever the controller reports a change. Sections are hidden
 * rather than destroyed, so pointers handed out stay valid as long as the panel does.
 */
#include "datasettools/views/BatchToolsPanel.h"

#include "annotator/VisualizerViewModel.h"
#include "datasettools/views/BatchToolSection.h"
#include "widgets/controls/Divider.h"

#include <QVBoxLayout>

namespace quorvel {

namespace {

using Tool = BatchToolsController::Tool;

// The result is used only as a set: its order has no effect on screen. The board inspector ignores
// the layer, so it gets the two board tools even while the tokens layer is active.
std::vector<Tool> toolsFor(BatchToolsPanel::Inspector inspector, EditLayer layer)
{
    if (inspector == BatchToolsPanel::Inspector::board || layer == EditLayer::board)
        return {Tool::boardPot, Tool::boardLabels};
    if (layer == EditLayer::tokens)
        return {Tool::playerRegions};
    return {Tool::playerRegions, Tool::cardValues, Tool::playerLabels};
}

} // namespace

BatchToolsPanel::BatchToolsPanel(BatchToolsController *controller, Inspector inspector, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_inspector(inspector)
{
    setObjectName(inspector == Inspector::player ? QStringLiteral("playerBatchTools") : QStringLiteral("boardBatchTools"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // This list fixes the order on screen. A tool left out here could never appear, whatever
    // toolsFor returns.
    for (Tool tool : {Tool::playerRegions, Tool::cardValues, Tool::playerLabels, Tool::boardPot, Tool::boardLabels}) {
        auto *divider = new Divider(Qt::Horizontal, this);
        auto *section = new BatchToolSection(controller, tool, this);
        column->addWidget(divider);
        column->addWidget(section);
        m_sections.emplace_back(divider, section);
    }
    column->addStretch(1);
    connect(controller, &BatchToolsController::changed, this, &BatchToolsPanel::refresh);
    refresh();
}

std::vector<BatchToolSection *> BatchToolsPanel::visibleSections() const
{
    std::vector<BatchToolSection *> shown;
    for (const auto &[divider, section] : m_sections) {
        // isHidden reports the section's own flag, so the answer is right even before the panel
        // itself has been shown; isVisible would be false then.
        if (!section->isHidden())
            shown.push_back(section);
    }
    return shown;
}

BatchToolSection *BatchToolsPanel::section(Tool tool) const
{
    for (const auto &[divider, section] : m_sections) {
        if (section->tool() == tool)
            return section;
    }
    return nullptr;
}

void BatchToolsPanel::refresh()
{
    const std::vector<Tool> tools = toolsFor(m_inspector, m_controller->annotator()->state().activeLayer);
    for (const auto &[divider, section] : m_sections) {
        const bool shown = std::find(tools.begin(), tools.end(), section->tool()) != tools.end();
        divider->setVisible(shown);
        section->setVisible(shown);
    }
}

} // namespace quorvel
