/*
 * Connects an annotator screen to the batch tools through callbacks, so the screen calls in here
 * without creating the controller or the panels itself. One controller is made per install() and
 * shared by all panels the factory builds for that screen.
 */
#include "datasettools/views/AnnotatorBatchTools.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/VisualizerView.h"
#include "datasettools/batch/BatchToolsController.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/views/BatchToolsPanel.h"

#include <QMessageBox>
#include <QPushButton>

namespace quorvel::AnnotatorBatchTools {

void install(VisualizerView &view)
{
    view.model().setHashIndexBuilder(HashIndexBuilder::build);
    // The screen owns the tools: one still running when it closes is waited
    // for, and its result dropped.
    auto *tools = new BatchToolsController(&view.model(), &view);
    tools->setObjectName(QStringLiteral("annotatorBatchTools"));
    // The prompt blocks until it is answered, and its return value decides whether the tool goes
    // on.
    tools->setUnsavedEditsPrompt([&view] {
        QMessageBox box(QMessageBox::Question, QObject::tr("Unsaved Changes"),
                        QObject::tr("The open manifest has changes that are not saved."), QMessageBox::Cancel, &view);
        box.setObjectName(QStringLiteral("batchUnsavedChangesPrompt"));
        box.setInformativeText(QObject::tr("The batch tool rewrites every manifest of the folder, this one included. "
                                           "Save the changes first?"));
        QPushButton *save = box.addButton(QObject::tr("Save and Run"), QMessageBox::AcceptRole);
        box.setDefaultButton(save);
        box.exec();
        // Closing the box or pressing Escape is not a click on Save and Run, so it counts as
        // cancel.
        return box.clickedButton() == save ? BatchToolsController::UnsavedEditsChoice::saveAndRun
                                           : BatchToolsController::UnsavedEditsChoice::cancel;
    });
    // The controller pointer is copied into the factory; it stays valid because the controller is
    // a child of the same view.
    view.setBatchToolsFactory([tools](AnnotatorInspector::Panel panel, QWidget *parent) -> QWidget * {
        if (panel == AnnotatorInspector::Panel::none)
            return nullptr;
        // Every panel kind other than board and none gets the player tools.
        return new BatchToolsPanel(tools,
                                   panel == AnnotatorInspector::Panel::board ? BatchToolsPanel::Inspector::board
                                                                             : BatchToolsPanel::Inspector::player,
                                   parent);
    });
}

} // namespace quorvel::AnnotatorBatchTools
