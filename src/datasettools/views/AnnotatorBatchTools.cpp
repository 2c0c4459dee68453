#include "datasettools/views/AnnotatorBatchTools.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"
#include "datasettools/batch/BatchToolsController.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/views/BatchToolsPanel.h"

namespace quorvel::AnnotatorBatchTools {

void install(VisualizerView &view)
{
    view.model().setHashIndexBuilder(HashIndexBuilder::build);
    // The screen owns the tools: one still running when it closes is waited
    // for, and its result dropped.
    auto *tools = new BatchToolsController(&view.model(), &view);
    tools->setObjectName(QStringLiteral("annotatorBatchTools"));
    view.setBatchToolsFactory([tools](AnnotatorInspector::Panel panel, QWidget *parent) -> QWidget * {
        if (panel == AnnotatorInspector::Panel::none)
            return nullptr;
        return new BatchToolsPanel(tools,
                                   panel == AnnotatorInspector::Panel::board ? BatchToolsPanel::Inspector::board
                                                                             : BatchToolsPanel::Inspector::player,
                                   parent);
    });
}

} // namespace quorvel::AnnotatorBatchTools
