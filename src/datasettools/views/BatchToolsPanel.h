#pragma once

#include "datasettools/batch/BatchToolsController.h"

#include <QWidget>

#include <vector>

namespace quorvel {

class BatchToolSection;

// The batch tools for one of the Annotator's inspectors, each section after a
// divider. The player inspector shows Copy Player Regions for the Tokens layer;
// Copy Player Regions, Copy Card Values and Fill Player Card Labels for the
// Player Cards layer; and the board's two tools for the Board Cards layer. The
// board inspector always shows the board's two tools. The Annotator's
// inspector hosts it below its own sections.
class BatchToolsPanel : public QWidget {
    Q_OBJECT

public:
    enum class Inspector { player, board };

    BatchToolsPanel(BatchToolsController *controller, Inspector inspector, QWidget *parent = nullptr);

    // The sections shown now, top to bottom.
    std::vector<BatchToolSection *> visibleSections() const;
    BatchToolSection *section(BatchToolsController::Tool tool) const;

private:
    void refresh();

    BatchToolsController *m_controller;
    Inspector m_inspector;
    std::vector<std::pair<QWidget *, BatchToolSection *>> m_sections; // divider and section
};

} // namespace quorvel
