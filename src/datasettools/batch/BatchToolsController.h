#pragma once

#include "datasettools/ToolWorker.h"

#include <QObject>

#include <functional>

#include <optional>

namespace quorvel {

class VisualizerViewModel;

// The Annotator's batch tools: each pushes what is set up in the manifest being
// edited to every manifest of the dataset folder, or fills card labels across
// it. Options, status lines and the hash index live in the Annotator's state
// (VisualizerViewModel); the work runs on a worker of its own, one tool at a
// time, and the panel's buttons are off meanwhile.
//
// The open manifest's file is one of those a run rewrites, so the two never
// write it unseen: a run over unsaved edits asks to save them first, Save is
// off while the run writes, and afterwards the open manifest is read again.
// Edits made during the run are kept instead, and the status line says that
// saving them replaces what the tool wrote into that file.
class BatchToolsController : public QObject {
    Q_OBJECT

public:
    enum class Tool { playerRegions, boardPot, playerLabels, boardLabels, cardValues };
    // The answer to "the open manifest has unsaved edits" before a run.
    enum class UnsavedEditsChoice { saveAndRun, cancel };
    using UnsavedEditsPrompt = std::function<UnsavedEditsChoice()>;

    explicit BatchToolsController(VisualizerViewModel *annotator, QObject *parent = nullptr);

    VisualizerViewModel *annotator() const { return m_annotator; }

    // Whether the tool's Preview and Run buttons are on: its needs are met and
    // no tool is running.
    bool canRun(Tool tool) const;
    // Whether the selected player of the open manifest has a valid card label.
    bool currentPlayerHasValidLabel() const;

    bool isBusy() const { return m_worker.isBusy(); }
    std::optional<Tool> runningTool() const { return m_running; }
    // The tool whose last run left the open manifest unreloaded under unsaved
    // edits (its section repeats the warning), if the last run did.
    std::optional<Tool> toolThatLeftUnsavedEdits() const { return m_leftUnsavedEdits; }

    // Asked before a run would rewrite the open manifest's file under unsaved
    // edits. Without a prompt the run goes on and warns afterwards.
    void setUnsavedEditsPrompt(UnsavedEditsPrompt prompt) { m_unsavedEditsPrompt = std::move(prompt); }

    // Starts a tool; `preview` reads and counts without writing. A label being
    // typed is stored first, so the tool starts from what is on screen.
    void run(Tool tool, bool preview);

    // The status line after a run that rewrote the folder while the open
    // manifest had unsaved edits (made during the run). It opens with a
    // short headline, which is what the tool row's badge has room for.
    static QString unsavedEditsWarning();

signals:
    void changed();

private:
    // After a tool: reload or warn when it wrote, refresh the index when asked,
    // and show `status` on the Annotator's status line once a reload is done.
    void finish(bool wrote, bool rebuildIndex, const QString &status = QString());
    void start(Tool tool, bool preview);

    VisualizerViewModel *m_annotator;
    UnsavedEditsPrompt m_unsavedEditsPrompt;
    ToolWorker m_worker;
    std::optional<Tool> m_running;
    std::optional<Tool> m_leftUnsavedEdits;
};

} // namespace quorvel
