// The controller's file work: folder listing, manifest loading with its
// pictures and saved crops, saving, navigation and the hash index.
#include "annotator/VisualizerViewModel.h"

#include "annotator/VisualizerViewModelJobs.h"

#include "annotator/files/ImageFile.h"
#include "annotator/files/ManifestFolder.h"
#include "common/PlainFolder.h"

#include <QDir>
#include <QFileInfo>

namespace quorvel {

namespace {

// Card crops are a few kilobytes; the caps only keep a crafted manifest from
// making the load read huge files.
constexpr qint64 kMaxCropBytes = 8LL * 1024 * 1024;
// Needed beside the byte cap because a small compressed file can still decode into a very large
// picture.
constexpr qint64 kMaxCropPixels = 4LL * 1000 * 1000;

// Appends the paths of one card group in list order, skipping missing and empty ones. A path used
// by several cards goes in once, so its file is read once.
void collectCropPaths(const std::optional<OptionalStrings> &paths, QStringList &out)
{
    if (!paths)
        return;
    for (const std::optional<QString> &path : *paths) {
        if (path && !path->isEmpty() && !out.contains(*path))
            out << *path;
    }
}

// Player numbers start at 1, and a manifest without players still gives 1. With 3 players, 5
// becomes 3 and 0 becomes 1.
qint64 clampedPlayerIndex(qint64 wanted, std::size_t playerCount)
{
    return std::min(std::max<qint64>(wanted, 1), std::max<qint64>(qint64(playerCount), 1));
}

} // namespace

// Everything a load gathers on the worker thread. The worker fills only this struct, and
// applyLoad() moves it into the controller's state on the GUI thread.
struct VisualizerViewModel::LoadResult {
    quint64 generation = 0;
    QString path;
    // Starts as an error so the struct can exist before the read; ManifestDocument::read() then
    // replaces it.
    Expected<ManifestDocument> document = makeError(QString());
    // The player number the pictures were read for.
    qint64 playerIndex = 1;
    // Both pictures stay empty when the manifest could not be read or no dataset folder is set.
    std::optional<QImage> playerImage;
    std::optional<QImage> boardImage;
    // Keyed by the path text as stored in the manifest, not by the file it resolves to.
    QHash<QString, QImage> savedCrops;
};

void VisualizerViewModel::commitEditsInProgress()
{
    // Callers look at the dirty flag or copy the manifest right after this, so the connected
    // fields have to store their text before the emit returns, as they do with a direct
    // connection.
    emit commitEditsRequested();
}

// Gate for actions that leave the shown manifest. `proceed` runs at once, later from the save's
// completion, or not at all when the user cancels or the save fails, so it must capture by value
// whatever it needs.
void VisualizerViewModel::navigate(std::function<void()> proceed)
{
    // A label typed but not yet stored belongs to the manifest shown: stored
    // there first, it is an unsaved edit like any other.
    commitEditsInProgress();
    // With a load already on its way the shown manifest has been left (its
    // edits saved or dropped when that load was asked for).
    if (!m_state.isDirty || !m_discardPrompt || m_loadPending) {
        proceed();
        return;
    }
    switch (m_discardPrompt()) {
    case DiscardChoice::cancel:
        return;
    case DiscardChoice::discard:
        proceed();
        return;
    case DiscardChoice::save:
        // Leaving waits for the write to succeed. After a failed or refused save the manifest
        // stays on screen with its edits.
        saveManifest([proceed = std::move(proceed)](bool saved) {
            if (saved)
                proceed();
        });
        return;
    }
}

QString VisualizerViewModel::folderDialogStart() const
{
    if (m_state.datasetFolder)
        return *m_state.datasetFolder;
    // Made only by the first save; a dialog on a missing folder would fall
    // back to wherever the app was started.
    if (!m_snapshotsFolder.isEmpty() && QFileInfo(m_snapshotsFolder).isDir())
        return m_snapshotsFolder;
    return QDir::homePath();
}

void VisualizerViewModel::chooseFolder(const QString &folder)
{
    // The folder is changed inside the continuation, so cancelling the prompt leaves the old
    // folder and its list in place.
    navigate([this, folder] {
        m_state.datasetFolder = folder;
        listFolder();
    });
}

void VisualizerViewModel::reloadManifestList()
{
    listFolder();
}

void VisualizerViewModel::listFolder()
{
    // Until the listing arrives the editor shows nothing of the previous folder.
    ++m_loadGeneration;
    // Goes up whenever the shown document is replaced or cleared, here as well as in applyLoad().
    ++m_shownDocument;
    // A load still running is dropped by the generation check in applyLoad(), which returns before
    // clearing this flag, so it has to be cleared here.
    m_loadPending = false;
    m_shownManifest.reset();
    m_state.manifests.clear();
    m_state.selectedManifest.reset();
    m_state.manifest.reset();
    m_state.playerImage.reset();
    m_state.boardImage.reset();
    m_state.isDirty = false;
    m_savedCrops.clear();
    emit manifestsChanged();
    emit changed();
    if (!m_state.datasetFolder)
        return;

    const QString folder = *m_state.datasetFolder;
    const quint64 generation = m_loadGeneration;
    // The job gets its own copy of the folder and does not touch the controller's state from the
    // worker thread.
    runFileJob(m_files, [folder] { return ManifestFolder::listManifests(folder); },
               [this, folder, generation](QStringList manifests) {
                   if (generation != m_loadGeneration || m_state.datasetFolder != folder)
                       return; // another folder or manifest was asked for meanwhile
                   m_state.manifests = std::move(manifests);
                   emit manifestsChanged();
                   if (!m_state.manifests.isEmpty())
                       loadSelectedManifest(m_state.manifests.first());
                   // The index reads the list just made.
                   rebuildHashIndex(true);
               });
}

void VisualizerViewModel::selectManifest(const QString &path)
{
    // Choosing the open manifest again does nothing; reading it again is what revertManifest() is
    // for.
    if (m_state.selectedManifest == path)
        return;
    navigate([this, path] { loadSelectedManifest(path); });
}

void VisualizerViewModel::loadSelectedManifest(const std::optional<QString> &path)
{
    // Each request takes a new number, which makes the results of earlier loads stale. If A is
    // asked for as 4 and B as 5, A's result is ignored even when it arrives last.
    const quint64 generation = ++m_loadGeneration;
    if (!path) {
        ++m_shownDocument;
        m_loadPending = false;
        m_shownManifest.reset();
        m_state.manifest.reset();
        m_state.playerImage.reset();
        m_state.boardImage.reset();
        m_state.isDirty = false;
        m_savedCrops.clear();
        emit changed();
        return;
    }
    // The selection moves at once, while m_shownManifest keeps naming the document on screen until
    // applyLoad() runs. The two differ during a load.
    m_state.selectedManifest = *path;
    // Until it arrives the previous manifest stays on screen, but Save and
    // Revert are off: they would act on the wrong file.
    m_loadPending = true;
    emit changed();

    // Reads the manifest first, because the player count and the crop paths come from it. All
    // inputs are copied into the job, since m_state may change on the GUI thread meanwhile.
    runFileJob(
        m_files,
        [path = *path, folder = m_state.datasetFolder, wanted = m_state.selectedPlayerIndex, generation] {
            LoadResult result;
            result.generation = generation;
            result.path = path;
            result.document = ManifestDocument::read(path);
            // Without a folder there is nowhere to look for pictures, so the result carries the
            // document alone.
            if (!result.document || !folder)
                return result;
            const DatasetManifest &manifest = result.document->manifest;
            // Kept in the result so applyLoad() can tell whether the picture still fits the player
            // selected by then.
            result.playerIndex = clampedPlayerIndex(wanted, manifest.players.size());
            const QString stamp = ManifestFolder::stamp(path);
            result.playerImage = ImageFile::read(ManifestFolder::playerImagePath(*folder, result.playerIndex, stamp));
            result.boardImage = ImageFile::read(ManifestFolder::boardImagePath(*folder, stamp));
            QStringList crops;
            for (const DatasetManifest::Player &player : manifest.players)
                collectCropPaths(player.hypothesis.cardsCrops, crops);
            collectCropPaths(manifest.table.boardCardsCrops, crops);
            const PlainFolder dataset(*folder);
            // A crop whose path does not resolve, or whose file cannot be read within the caps, is
            // just absent from the hash; the load itself still succeeds.
            for (const QString &stored : crops) {
                if (const std::optional<QString> file = ManifestFolder::cropPath(folder, stored))
                    if (std::optional<QImage> image = ImageFile::read(dataset, *file, kMaxCropBytes, kMaxCropPixels))
                        result.savedCrops.insert(stored, std::move(*image));
            }
            return result;
        },
        [this](LoadResult result) { applyLoad(std::move(result)); });
}

// Runs on the GUI thread as the last step of a load. It emits nothing itself, because runFileJob()
// emits changed() after it returns.
void VisualizerViewModel::applyLoad(LoadResult result)
{
    if (result.generation != m_loadGeneration)
        return;
    m_loadPending = false;
    ++m_shownDocument;
    // With no shown manifest, canSave() turns false. The selection is kept, so canRevert() stays
    // true and a revert tries the same file again.
    if (!result.document) {
        m_shownManifest.reset();
        m_state.manifest.reset();
        m_state.status = QStringLiteral("Failed to load: ") + result.document.error();
        m_state.isDirty = false;
        return;
    }
    m_document = std::move(*result.document);
    // Edits go to this copy, and saveManifest() puts it back into a copy of m_document before
    // writing.
    m_state.manifest = m_document.manifest;
    m_shownManifest = result.path;
    const qint64 previous = m_state.selectedPlayerIndex;
    // Clamped again from the current selection, which may have moved since the job started. Going
    // from player 6 to a manifest with 4 players selects player 4.
    m_state.selectedPlayerIndex = clampedPlayerIndex(previous, m_state.manifest->players.size());
    if (m_state.selectedPlayerIndex != previous) {
        // Card and token selections are positions within one player's data and would point at
        // unrelated entries of another player.
        m_state.selectedCardIdx.reset();
        m_state.selectedTokenIdx.reset();
    }
    if (!m_state.datasetFolder) {
        m_state.playerImage.reset();
        m_state.boardImage.reset();
    } else if (m_state.selectedPlayerIndex == result.playerIndex) {
        ++m_playerImageGeneration; // a picture still on its way belongs to the previous manifest
        m_state.playerImage = std::move(result.playerImage);
        m_state.boardImage = std::move(result.boardImage);
    } else {
        // The player was changed while the manifest was read.
        m_state.boardImage = std::move(result.boardImage);
        loadPlayerImage();
    }
    m_savedCrops = std::move(result.savedCrops);
    m_state.status = QStringLiteral("Loaded");
    m_state.isDirty = false;
}

// Reads only the selected player's picture. It has its own generation counter, so changing players
// does not cancel a manifest load.
void VisualizerViewModel::loadPlayerImage()
{
    // Counted up before the early return too, so a picture already on its way cannot appear after
    // the image was cleared.
    const quint64 generation = ++m_playerImageGeneration;
    if (!m_state.datasetFolder || !m_state.manifest) {
        m_state.playerImage.reset();
        return;
    }
    const QString file = ManifestFolder::playerImagePath(*m_state.datasetFolder, m_state.selectedPlayerIndex,
                                                         ManifestFolder::stamp(m_state.selectedManifest.value_or(QString())));
    runFileJob(m_files, [file] { return ImageFile::read(file); },
               [this, generation](std::optional<QImage> image) {
                   if (generation == m_playerImageGeneration)
                       m_state.playerImage = std::move(image);
               });
}

// Position of the selected manifest in the list, from 0. Empty when nothing is selected or the
// selected path is not listed.
std::optional<int> VisualizerViewModel::currentManifestIndex() const
{
    if (!m_state.selectedManifest)
        return std::nullopt;
    const qsizetype index = m_state.manifests.indexOf(*m_state.selectedManifest);
    if (index < 0)
        return std::nullopt;
    return int(index);
}

QString VisualizerViewModel::positionCaption() const
{
    const std::optional<int> index = currentManifestIndex();
    // Counted from 1 for display: index 1 of 7 manifests reads "2 of 7". An unlisted selection
    // shows a dash for its position.
    const QString position = index ? QString::number(*index + 1) : QStringLiteral("\u2014");
    return position + QStringLiteral(" of ") + QString::number(m_state.manifests.size());
}

bool VisualizerViewModel::canGoBack() const
{
    // An unlisted selection counts as index 0, so going back is off for it.
    return m_state.selectedManifest && !m_state.manifests.isEmpty() && currentManifestIndex().value_or(0) >= 1;
}

bool VisualizerViewModel::canGoForward() const
{
    return m_state.selectedManifest && !m_state.manifests.isEmpty()
        && currentManifestIndex().value_or(0) < int(m_state.manifests.size()) - 1;
}

void VisualizerViewModel::stepManifest(int offset)
{
    const std::optional<int> current = currentManifestIndex();
    if (!current)
        return;
    // A found index means the list is not empty, so the upper bound is at least 0 as std::clamp
    // requires. From index 2 an offset of -5 gives 0; from the last entry +1 gives the same entry,
    // and the return below avoids a needless prompt.
    const int target = std::clamp(*current + offset, 0, int(m_state.manifests.size()) - 1);
    if (target == *current)
        return;
    // The path is fixed now, because the continuation may run only after a save, when the list
    // could have changed.
    const QString path = m_state.manifests.at(target);
    navigate([this, path] { loadSelectedManifest(path); });
}

void VisualizerViewModel::goToFirstManifest()
{
    const std::optional<int> current = currentManifestIndex();
    // Already being at the first entry ends here, before navigate() could ask about unsaved edits.
    if (m_state.manifests.isEmpty() || !current || *current == 0)
        return;
    const QString path = m_state.manifests.first();
    navigate([this, path] { loadSelectedManifest(path); });
}

void VisualizerViewModel::goToLastManifest()
{
    const std::optional<int> current = currentManifestIndex();
    if (m_state.manifests.isEmpty() || !current || *current == int(m_state.manifests.size()) - 1)
        return;
    const QString path = m_state.manifests.last();
    navigate([this, path] { loadSelectedManifest(path); });
}

QString VisualizerViewModel::saveOffDuringRewriteText()
{
    return QStringLiteral("Not saved: a batch tool is rewriting the dataset's manifests. Save again when it has "
                          "finished.");
}

bool VisualizerViewModel::canSave() const
{
    // Saving needs a document that was really loaded, no other load on its way, and no batch tool
    // writing the same manifests.
    return m_state.manifest && m_shownManifest && !m_loadPending && !m_rewriteInProgress;
}

bool VisualizerViewModel::canRevert() const
{
    // Tests the selection rather than the shown manifest, so a failed load can be retried. A
    // running rewrite does not block it, since reverting only reads.
    return m_state.selectedManifest && !m_loadPending;
}

void VisualizerViewModel::setDatasetRewriteInProgress(bool on)
{
    if (m_rewriteInProgress == on)
        return;
    m_rewriteInProgress = on;
    emit changed();
}

// `done` may be empty. When saving is off it is called with false before this method returns;
// otherwise it runs from the event loop once the write has ended.
void VisualizerViewModel::saveManifest(std::function<void(bool saved)> done)
{
    commitEditsInProgress();
    if (!canSave()) {
        // The status names the rewrite only when that is what blocks the save, not when a load is
        // pending or no manifest is open.
        if (m_rewriteInProgress && m_state.manifest && !m_loadPending) {
            m_state.status = saveOffDuringRewriteText();
            emit changed();
        }
        if (done)
            done(false);
        return;
    }
    // The job writes its own snapshot, so editing can go on while the file is written.
    ManifestDocument document = m_document;
    document.manifest = *m_state.manifest;
    // Both counters are remembered to tell, once the write has ended, whether another manifest was
    // asked for and whether this one was edited since.
    const quint64 loadGeneration = m_loadGeneration;
    const quint64 editGeneration = m_editGeneration;
    ++m_savesPending;
    runFileJob(m_files, [document = std::move(document), path = *m_shownManifest] { return document.write(path); },
               [this, loadGeneration, editGeneration, done = std::move(done)](Expected<void> written) {
                   --m_savesPending;
                   // A failed write leaves the dirty flag alone, so the edits still count as
                   // unsaved.
                   if (!written) {
                       m_state.status = QStringLiteral("Save failed: ") + written.error();
                   } else if (loadGeneration == m_loadGeneration) {
                       if (editGeneration == m_editGeneration) {
                           m_state.status = QStringLiteral("Saved");
                           m_state.isDirty = false;
                       } else {
                           // Edits made while the file was written are not in it.
                           m_state.status = QStringLiteral("Edited");
                       }
                   }
                   // Called even when another load has started meanwhile: the outcome of the write
                   // holds regardless of what is shown now.
                   if (done)
                       done(bool(written));
               });
}

void VisualizerViewModel::saveAndReindex()
{
    // The rebuild waits for the save to finish and runs whatever its outcome. It is forced because
    // the folder is usually the one already indexed.
    saveManifest([this](bool) { rebuildHashIndex(true); });
}

void VisualizerViewModel::revertManifest()
{
    if (canRevert())
        loadSelectedManifest(m_state.selectedManifest);
}

bool VisualizerViewModel::reloadSelectedManifestIfClean()
{
    // A label being typed counts as an edit: stored, it keeps the manifest from being read over.
    commitEditsInProgress();
    if (m_state.isDirty || !m_state.selectedManifest)
        return false;
    loadSelectedManifest(m_state.selectedManifest);
    // True means only that the load was started; its result arrives later through applyLoad().
    return true;
}

void VisualizerViewModel::rebuildHashIndex(bool force)
{
    if (!m_state.datasetFolder || !m_hashIndexBuilder)
        return;
    // Unforced calls reuse the index already built for this folder. Listing and saving force a
    // rebuild because the folder's content may differ under the same name.
    if (!force && m_state.hashIndexBuiltForFolder == m_state.datasetFolder)
        return;
    // Uses a pool of its own, so a long index build does not take threads from loading and saving.
    runFileJob(m_index,
               [builder = m_hashIndexBuilder, folder = *m_state.datasetFolder, manifests = m_state.manifests] {
                   return builder(folder, manifests);
               },
               [this, folder = *m_state.datasetFolder](HashIndex index) {
                   m_state.hashIndex = std::move(index);
                   // Records the folder the index was built from, not the one open by now, so the
                   // check above stays right after a folder change.
                   m_state.hashIndexBuiltForFolder = folder;
               });
}

} // namespace quorvel
