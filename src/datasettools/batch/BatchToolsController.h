#pragma once

#include "datasettools/ToolWorker.h"

#include <QObject>

#include <optional>

namespace quorvel {

class VisualizerViewModel;

// The Annotator's batch tools: each pushes what is set up in the manifest being
// edited to every manifest of the dataset folder, or fills card labels across
// it. Options, status lines and the hash index live in the Annotator's state
// (VisualizerViewModel); the work runs on a worker of its own, one tool at a
// time, and the panel's buttons are off meanwhile. After a run that rewrote the
// folder the open manifest is read again, unless it has unsaved edits, which
// are kept and the status line says a save would replace the tool's changes.
class BatchToolsController : public QObject {
    Q_OBJECT

public:
    enum class Tool { playerRegions, boardPot, playerLabels, boardLabels, cardValues };

    explicit BatchToolsController(VisualizerViewModel *annotator, QObject *parent = nullptr);

    VisualizerViewModel *annotator() const { return m_annotator; }

    // Whether the tool's Preview and Run buttons are on: its needs are met and
    // no tool is running.
    bool canRun(Tool tool) const;
    // Whether the selected player of the open manifest has a valid card label.
    bool currentPlayerHasValidLabel() const;

    bool isBusy() const { return m_worker.isBusy(); }
    std::optional<Tool> runningTool() const { return m_running; }

    // Starts a tool; `preview` reads and counts without writing.
    void run(Tool tool, bool preview);

    // The text shown when a run rewrote the folder while the open manifest had
    // unsaved edits.
    static QString unsavedEditsWarning();

signals:
    void changed();

private:
    // After a tool: reload or warn when it wrote, refresh the index when asked,
    // and show `status` on the Annotator's status line once a reload is done.
    void finish(bool wrote, bool rebuildIndex, const QString &status = QString());

    VisualizerViewModel *m_annotator;
    ToolWorker m_worker;
    std::optional<Tool> m_running;
};

} // namespace quorvel
