/*
 * Decides when a batch tool may start, hands its work to the worker and brings the outcome back to
 * the annotator. A run goes from run(), which settles unsaved edits, to start(), which copies the
 * tool's inputs out of the annotator's state and queues the job, and ends in finish() on the GUI
 * thread. The job itself touches only its copies, so the state can change while it runs. m_running
 * and the annotator's rewrite flag are set once the job is queued and cleared in finish().
 */
#include "datasettools/batch/BatchToolsController.h"

#include "annotator/VisualizerViewModel.h"
#include "datasettools/batch/BoardRegionsCopy.h"
#include "datasettools/batch/CardValuesCopy.h"
#include "datasettools/batch/HashIndexBuilder.h"
#include "datasettools/batch/LabelsByHashFill.h"
#include "datasettools/batch/PlayerRegionsCopy.h"

namespace quorvel {

BatchToolsController::BatchToolsController(VisualizerViewModel *annotator, QObject *parent)
    : QObject(parent), m_annotator(annotator)
{
    // Whether a tool can run depends on both the annotator's state and the worker, so a change in
    // either is passed on as this object's own signal.
    connect(m_annotator, &VisualizerViewModel::changed, this, &BatchToolsController::changed);
    connect(&m_worker, &ToolWorker::busyChanged, this, &BatchToolsController::changed);
}

QString BatchToolsController::unsavedEditsWarning()
{
    return QStringLiteral("Not reloaded: the batch tool rewrote this manifest's file while it had unsaved edits. "
                          "The edits are kept; saving them replaces what the tool wrote into the file, and Revert "
                          "shows it instead.");
}

bool BatchToolsController::currentPlayerHasValidLabel() const
{
    const VisualizerState &state = m_annotator->state();
    if (!state.manifest)
        return false;
    const DatasetManifest::Player *player = m_annotator->selectedPlayer();
    // Labels without card boxes do not count: the copy goes from cards to cards.
    if (!player || player->hypothesis.cardsRects.empty())
        return false;
    return CardValuesCopy::hasValidLabel(CardValuesCopy::playerCardLabels(*state.manifest, state.selectedPlayerIndex));
}

// Covers what can be told from the state alone. A missing pot box, for example, does not turn
// boardPot off here; start() reports it on the tool's status line.
bool BatchToolsController::canRun(Tool tool) const
{
    const VisualizerState &state = m_annotator->state();
    // A save on its way would land under or over the tool's rewrite of the same file.
    if (m_worker.isBusy() || m_annotator->isSavePending() || !state.datasetFolder || state.manifests.isEmpty())
        return false;
    switch (tool) {
    case Tool::playerRegions:
        return state.manifest.has_value();
    case Tool::boardPot:
        // One of the two options is enough, as start() runs each part separately.
        return state.manifest && (state.boardBatchCopy || state.potBatchCopy);
    case Tool::playerLabels:
        return state.playerLabelsByHash;
    case Tool::boardLabels:
        return state.boardLabelsByHash;
    case Tool::cardValues:
        return state.manifest && currentPlayerHasValidLabel();
    }
    return false;
}

// Called from the worker's apply step, so the worker still counts as busy here and canRun() stays
// false. The buttons come back with the busyChanged that follows, which is relayed as a second
// changed().
void BatchToolsController::finish(bool wrote, bool rebuildIndex, const QString &status)
{
    // Taken out before anything else, so that the tool can still be recorded below as the one that
    // left edits unreloaded.
    const std::optional<Tool> tool = std::exchange(m_running, std::nullopt);
    m_leftUnsavedEdits.reset();
    m_annotator->setDatasetRewriteInProgress(false);
    const bool reloaded = wrote && m_annotator->reloadSelectedManifestIfClean();
    // Three outcomes: edits stood in the way of the reload, and the warning replaces the tool's
    // status; no reload took place, and the status is shown at once; or a reload has begun, and
    // the status has to wait for its end.
    if (wrote && !reloaded && m_annotator->state().isDirty) {
        m_leftUnsavedEdits = tool;
        m_annotator->setStatus(unsavedEditsWarning());
    } else if (!status.isEmpty() && !reloaded)
        m_annotator->setStatus(status);
    else if (!status.isEmpty()) {
        // A reload ends with its own "Loaded": the tool's result goes after it.
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = connect(m_annotator, &VisualizerViewModel::changed, this, [this, connection, status] {
            // changed() can also arrive while the file is still being read, so those calls are
            // passed over. The handler then disconnects before it sets the status, so a changed()
            // raised by setStatus() cannot enter it again. The handle is shared because connect()
            // returns it only after the lambda has been made.
            if (m_annotator->isFileWorkPending())
                return;
            disconnect(*connection);
            m_annotator->setStatus(status);
        });
    }
    // Independent of `wrote`: the player regions and label tools ask for a fresh index after a
    // preview too.
    if (rebuildIndex)
        m_annotator->rebuildHashIndex(true);
    emit changed();
}

void BatchToolsController::run(Tool tool, bool preview)
{
    if (m_worker.isBusy() || m_annotator->isSavePending())
        return;
    // Has to come before isDirty is read, since storing a label still being typed can be what
    // makes the manifest dirty.
    m_annotator->commitEditsInProgress();
    // A run rewrites the open manifest's file too: edits not saved first would
    // either undo the tool's change on their next save or be lost to a reload.
    if (!preview && m_annotator->state().isDirty && m_unsavedEditsPrompt) {
        if (m_unsavedEditsPrompt() == UnsavedEditsChoice::cancel)
            return;
        // The tool starts only from the callback, once the save has succeeded; a failed save ends
        // the run here. The worker is checked again because another tool may have started in the
        // meantime.
        m_annotator->saveManifest([this, tool](bool saved) {
            if (saved && !m_worker.isBusy())
                start(tool, false);
        });
        return;
    }
    start(tool, preview);
}

// Each case checks its own needs again and returns without queuing anything when they are not met,
// since run() does not consult canRun().
void BatchToolsController::start(Tool tool, bool preview)
{
    const VisualizerState &state = m_annotator->state();
    const QStringList manifests = state.manifests;

    switch (tool) {
    case Tool::playerRegions: {
        const DatasetManifest::Player *source = state.manifest ? m_annotator->selectedPlayer() : nullptr;
        if (!source)
            return;
        const PlayerRegionsCopy::Options options{state.batchCopyTokens, state.batchCopyCards, state.batchIoUThreshold,
                                                 state.batchCenterMaxDist};
        m_annotator->setOption(&VisualizerState::batchStatus, QStringLiteral("Processing…"));
        // The player is captured by value: the pointer leads into the open manifest, which can
        // change or be replaced while the job runs.
        m_worker.run(
            [manifests, source = *source, options, preview](ToolProgress &progress) {
                return PlayerRegionsCopy::run(manifests, source, options, preview, progress);
            },
            [this, preview](QString result) {
                m_annotator->setOption(&VisualizerState::batchStatus, std::move(result));
                finish(!preview, true);
            });
        break;
    }
    case Tool::boardPot: {
        // The two parts are settled separately. With both options on but no pot box set, the pot
        // line says so and the board copy still runs; with only the pot option on, nothing starts.
        const bool board = state.boardBatchCopy && state.manifest;
        std::optional<Rect> pot;
        if (state.potBatchCopy) {
            if (state.manifest && state.manifest->table.potRect)
                pot = state.manifest->table.potRect;
            else
                m_annotator->setOption(&VisualizerState::potBatchStatus, QStringLiteral("Set potRect first"));
        }
        if (!board && !pot)
            return;
        // A manifest without a board list is treated as having an empty one.
        const std::vector<Rect> rects =
            state.manifest ? state.manifest->table.boardCardsRects.value_or(std::vector<Rect>()) : std::vector<Rect>();
        if (board)
            m_annotator->setOption(&VisualizerState::boardBatchStatus, QStringLiteral("Processing…"));
        if (pot)
            m_annotator->setOption(&VisualizerState::potBatchStatus, QStringLiteral("Processing…"));
        m_worker.run(
            [manifests, board, rects, pot, preview](ToolProgress &progress) {
                // A part that is not run leaves its text unset, so its status line is not touched
                // afterwards. When both run, they are two passes over the manifests, board first.
                std::pair<std::optional<QString>, std::optional<QString>> texts;
                if (board)
                    texts.first = BoardRegionsCopy::copyBoardRects(manifests, rects, preview, progress);
                if (pot)
                    texts.second = BoardRegionsCopy::copyPotRect(manifests, *pot, preview, progress);
                return texts;
            },
            [this, preview, board](std::pair<std::optional<QString>, std::optional<QString>> texts) {
                if (texts.first)
                    m_annotator->setOption(&VisualizerState::boardBatchStatus, std::move(*texts.first));
                if (texts.second)
                    m_annotator->setOption(&VisualizerState::potBatchStatus, std::move(*texts.second));
                // Only the board copy is followed by a fresh index.
                finish(!preview, board);
            });
        break;
    }
    case Tool::playerLabels:
    case Tool::boardLabels: {
        const bool players = tool == Tool::playerLabels;
        if (!(players ? state.playerLabelsByHash : state.boardLabelsByHash))
            return;
        const bool overwrite = players ? state.playerLabelsOverwrite : state.boardLabelsOverwrite;
        // A pointer to the state's member lets both label tools share one job and one callback
        // while each writes to its own status line.
        QString VisualizerState::*status = players ? &VisualizerState::playerLabelsStatus : &VisualizerState::boardLabelsStatus;
        const QString folder = state.datasetFolder.value_or(QString());
        m_annotator->setOption(status, QStringLiteral("Scanning…"));
        m_worker.run(
            [manifests, folder, players, overwrite, preview](ToolProgress &progress) {
                // The labels are taken from the folder as it is now.
                const HashIndex index = HashIndexBuilder::build(folder, manifests);
                return LabelsByHashFill::run(players ? LabelsByHashFill::Cards::player : LabelsByHashFill::Cards::board,
                                             manifests, index, overwrite, preview, progress);
            },
            [this, preview, status](QString result) {
                m_annotator->setOption(status, std::move(result));
                finish(!preview, true);
            });
        break;
    }
    case Tool::cardValues: {
        if (!state.datasetFolder || !state.manifest)
            return;
        // Read from the manifest as it is in memory, so edits not yet saved are part of what is
        // copied.
        const QStringList labels = CardValuesCopy::playerCardLabels(*state.manifest, state.selectedPlayerIndex);
        if (!CardValuesCopy::hasValidLabel(labels)) {
            m_annotator->setOption(&VisualizerState::copyValuesStatus, QStringLiteral("Nothing to copy (no valid labels)"));
            return;
        }
        const qint64 playerIndex = state.selectedPlayerIndex;
        const bool overwrite = state.copyValuesOverwrite;
        m_annotator->setOption(&VisualizerState::copyValuesStatus, QStringLiteral("Working…"));
        m_worker.run(
            [manifests, labels, playerIndex, overwrite, preview](ToolProgress &progress) {
                return CardValuesCopy::run(manifests, labels, playerIndex, overwrite, preview, progress);
            },
            [this, preview](QString result) {
                m_annotator->setOption(&VisualizerState::copyValuesStatus, result);
                // The same result goes to the tool's own line and, with a prefix, to the
                // annotator's general status line, where finish() places it after any reload.
                finish(!preview, false, (preview ? QStringLiteral("Preview: ") : QStringLiteral("Done: ")) + result);
            });
        break;
    }
    }
    // Setting this after the job has been queued is in time: its result is posted to the GUI
    // thread and cannot be applied before this function returns. The worker's own busy signal came
    // earlier, when runningTool() was still empty, so changed() is emitted once more.
    if (m_worker.isBusy()) {
        m_running = tool;
        if (!preview)
            m_annotator->setDatasetRewriteInProgress(true);
        emit changed();
    }
}

} // namespace quorvel
