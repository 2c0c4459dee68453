#pragma once

#include "annotator/VisualizerState.h"
#include "annotator/files/ManifestDocument.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <functional>
#include <optional>

namespace quorvel {

// The Annotator's controller: it owns the VisualizerState and every operation
// on it, and has no widget. The Annotator screen binds to it (it redraws on
// changed() and forwards the user's actions here); the batch tools work on it
// the same way.
//
// File work (listing a folder, loading a manifest with its pictures, saving,
// building the hash index) runs on the controller's own workers, never on the
// GUI thread: a folder of thousands of manifests keeps the window responsive.
// Listing, loading and saving share one worker and so happen in the order they
// were asked for; a load that a newer load has replaced is dropped when it
// ends. Results are applied on the GUI thread, each followed by changed().
class VisualizerViewModel : public QObject {
    Q_OBJECT
public:
    // The answer to "the manifest has unsaved changes" before a navigation.
    enum class DiscardChoice { save, discard, cancel };
    using DiscardPrompt = std::function<DiscardChoice()>;
    // Builds the image-hash index of a folder's manifests; runs on a worker.
    using HashIndexBuilder = std::function<HashIndex(const QString &folder, const QStringList &manifests)>;
    enum class TokenField { name, stack, bet };

    struct PlayerPickerItem {
        QString title; // "Player 3"
        qint64 number = 0;
    };

    explicit VisualizerViewModel(QObject *parent = nullptr);
    // Waits for the file work already asked for, so no save is left half done.
    ~VisualizerViewModel() override;

    // ---- edits in progress ----

    // Has every field that holds typed text not yet stored store it now, into
    // the manifest (and player) it was typed on. Navigation, saving, a change
    // of player and the batch tools call it first, so a text is never carried
    // over into another manifest, nor left behind unseen.
    void commitEditsInProgress();
    // Changes whenever the editor starts showing another document (a load, a
    // revert, a folder change): a field holding typed text tells by it that
    // the text no longer belongs to what is shown.
    quint64 shownDocument() const { return m_shownDocument; }

    const VisualizerState &state() const { return m_state; }

    // Sets one of the plain option fields (batch options, popover flags) and
    // redraws. Fields with rules of their own have their own setters below.
    template <class T>
    void setOption(T VisualizerState::*field, T value)
    {
        m_state.*field = std::move(value);
        emit changed();
    }
    void setEditMode(bool on);
    // A change of layer clears the selection.
    void setActiveLayer(EditLayer layer);
    void setShowStatusPopover(bool shown);
    // Replaces the status line without touching the dirty flag.
    void setStatus(const QString &status);

    // ---- editing state ----

    // Applies an edit to the loaded manifest and marks it edited; nothing
    // without a loaded manifest. The batch tools and tests use it for edits
    // that have no operation of their own here.
    void editManifest(const std::function<void(DatasetManifest &)> &edit);

    // After every change to the manifest: the first edit after a load or save
    // sets the dirty flag and the status "Edited"; later ones change nothing
    // visible (another message that replaced "Edited" stays).
    void markDirty();
    void clearSelection();
    bool hasSelection() const;

    // The box of the token a player's name, stack or bet was taken from: the
    // token at the stored index when it is inside the token list, else the first
    // token whose text equals the value exactly, else none.
    static std::optional<Rect> tokenRect(const DatasetManifest::Player &player, TokenField field);

    // The selected player: the first of the manifest's players whose `index`
    // equals selectedPlayerIndex (never a list position), and its position.
    std::optional<std::size_t> selectedPlayerPosition() const;
    const DatasetManifest::Player *selectedPlayer() const;

    // ---- canvas boxes ----

    // The four editable box lists of the canvas: the selected player's token and
    // card boxes over its picture, the board cards and the pot over the board's.
    enum class OverlayKind { tokens, cards, board, pot };
    enum class BoxColor { green, blue, red, fadedBlue, orange, purple };
    struct OverlayItem {
        QString id;    // "tok_0", "card_1", "board_2", "pot"
        QString label; // the token's text, "C2", "B3", "Pot"
        BoxColor color = BoxColor::blue;
        int index = 0; // position in its list (0 for the pot)
        bool isSelected = false;
    };

    // The boxes an overlay lists now: every box of its kind while nothing is
    // selected; once a box is selected, that box alone in its own overlay and
    // nothing in the others. An index beyond the current lists lists nothing.
    std::vector<OverlayItem> overlayItems(OverlayKind kind) const;
    // Green for the name's token, blue for the stack's, red for the bet's (in
    // that order of precedence), faded blue for the others.
    BoxColor tokenColor(std::size_t playerPosition, std::size_t token) const;
    // Whether an overlay reacts to the pointer (the others show through), and
    // its opacity: tokens and cards dim to 0.75 off their own layer.
    bool overlayTakesInput(OverlayKind kind) const;
    double overlayOpacity(OverlayKind kind) const;

    // A box as stored; none when it does not exist (any more).
    std::optional<Rect> boxRect(OverlayKind kind, std::size_t playerPosition, int index) const;
    // Stores a moved or resized box, kept inside its picture and at least 0.02
    // on each side (see clampedBox), and marks the manifest edited. A box that
    // no longer exists is left alone. `playerPosition` is ignored for the board
    // and the pot.
    void setBoxRect(OverlayKind kind, std::size_t playerPosition, int index, const Rect &rect);
    // Each side kept within 0.02…1, then the origin moved so the box lies
    // inside the picture: a box never reaches past the picture's edges.
    static Rect clampedBox(const Rect &rect);
    // Applies a keyboard step to the selected box of an overlay (nothing without
    // one) and marks the manifest edited.
    void nudgeSelectedBox(OverlayKind kind, const std::function<Rect(const Rect &)> &step);

    // Selecting a box clears every other selection; nothing is marked edited.
    void selectToken(int index);
    void selectPlayerCardBox(int index);
    void selectBoardCard(int index);
    void selectPot();

    // ---- player values and tokens ----

    // Takes a token of the player as its name, stack or bet: the token's text
    // exactly as stored, and its position as the value's token index.
    void assignToken(std::size_t playerPosition, int token, TokenField field);
    // Clears a value and its token index.
    void clearPlayerValue(std::size_t playerPosition, TokenField field);

    // ---- card boxes and labels ----

    static constexpr int kMaxPlayerCards = 2;
    static constexpr int kMaxBoardCards = 5;

    // A new card box, at most two per player: (0.38 + 0.12 n, 0.08, 0.22, 0.32),
    // selected. The per-card lists are aligned before the box is added, so it
    // never inherits another card's crop, hash or suggestion.
    void addPlayerCard(std::size_t playerPosition);
    // Removes all of the player's card boxes; every per-card list becomes empty.
    void clearPlayerCards(std::size_t playerPosition);
    // The card column's title button: selects the card, keeps a pot selection.
    void selectPlayerCard(int index);
    // Label writes align the per-card lists first. The text field's commit
    // stores the text normalised; a picked label is stored as it is.
    void setPlayerCardLabelText(const QString &text, std::size_t playerPosition, int card);
    void setPlayerCardLabel(std::size_t playerPosition, int card, const QString &label);
    void setPlayerCardBack(std::size_t playerPosition, int card);

    // A new board box, at most five: x = 0.18 + 0.16 n, y 0.1, 0.2 × 0.3, its
    // width cut so it stays inside the picture (the fifth is 0.18 wide); selected.
    void addBoardCard();
    // Removes the last `count` board boxes and their per-card entries.
    void removeLastBoardCards(int count);
    void setBoardCardLabelText(const QString &text, int card);
    void setBoardCardLabel(int card, const QString &label);
    void setBoardCardBack(int card);
    // Makes the pot box (0.7, 0.06, 0.2, 0.1) when there is none, then selects it.
    void addOrSelectPot();
    // Removes the pot box and the pot text with it.
    void removePot();

    // How a stored label reads under its field: "—" when empty, the normalised
    // label when it is card notation, else "Invalid".
    struct LabelCaption {
        QString text;
        bool invalid = false;
    };
    static LabelCaption labelCaption(const std::optional<QString> &storedLabel);

    // ---- card pictures ----

    // A card's picture: its saved crop when that reads, else the cut of its box
    // from the region picture (the selected player's, or the board's), else none.
    std::optional<QImage> playerCardImage(std::size_t playerPosition, int card) const;
    std::optional<QImage> boardCardImage(int card) const;
    // The cut of the pot box from the board picture.
    std::optional<QImage> potCropImage() const;

    // ---- pot text ----

    // Reads a pot cut: the amount, none when nothing is read, or an error.
    using PotTextRecognizer = std::function<Expected<std::optional<QString>>(const QImage &)>;
    void setPotTextRecognizer(PotTextRecognizer recognizer) { m_potTextRecognizer = std::move(recognizer); }
    // "OCR Pot Now": reads the pot box's cut of the board picture off the GUI
    // thread and stores what it finds as the pot text ("Pot OCR: " and the text,
    // or "Pot OCR: not found", which clears it). A failing recogniser keeps the
    // stored value ("Pot OCR: failed"); a reading that ends after another
    // manifest was loaded is dropped.
    void startPotOCR();
    bool isPotOCRRunning() const { return m_potReadings > 0; }

    // ---- player choice ----

    // "Player 1" … "Player n" for the n players of the loaded manifest; the
    // numbers are 1…n, not the players' `index` values.
    std::vector<PlayerPickerItem> playerPickerItems() const;
    // A new number loads that player's picture and clears the card and token
    // selection (the board and pot selection stay).
    void setSelectedPlayerIndex(qint64 number);

    // ---- dataset folder and manifests ----

    // Asked before a navigation would drop unsaved edits. Without a prompt the
    // edits are dropped.
    void setDiscardPrompt(DiscardPrompt prompt) { m_discardPrompt = std::move(prompt); }

    // Where the app's own snapshots are written: the folder dialog opens there
    // while no dataset folder is open.
    void setSnapshotsFolder(const QString &folder) { m_snapshotsFolder = folder; }
    // The folder the folder dialog opens in: the open dataset folder, else the
    // snapshots folder once there is one, else the home folder.
    QString folderDialogStart() const;

    // Opens a folder chosen by the user (asks first when edits are unsaved):
    // lists its manifests, loads the first and rebuilds the hash index.
    void chooseFolder(const QString &folder);
    // Lists the chosen folder again and loads its first manifest (no question asked).
    void reloadManifestList();
    // The manifest picker's choice (asks first when edits are unsaved).
    void selectManifest(const QString &path);
    // Reads a manifest and its pictures into the editor (no question asked);
    // none empties the editor. "Loaded", or "Failed to load: " with the reason
    // (the editor then holds no manifest).
    void loadSelectedManifest(const std::optional<QString> &path);

    // Previous (-1) and Next (+1), First and Last; they ask first when edits are
    // unsaved and do nothing at the ends of the list.
    void stepManifest(int offset);
    void goToFirstManifest();
    void goToLastManifest();
    std::optional<int> currentManifestIndex() const;
    // "3 of 40", or "— of 40" without a current manifest.
    QString positionCaption() const;
    bool canGoBack() const;
    bool canGoForward() const;

    // Writes the manifest shown back to the file it was read from: "Saved", or
    // "Save failed: " with the reason (the edits stay and so does the dirty
    // flag). Nothing is written while another manifest is being loaded (the
    // one shown is on its way out) or while a batch tool rewrites the folder.
    // `done` runs once the save has ended, with its outcome.
    void saveManifest(std::function<void(bool saved)> done = {});
    // Save, then (whatever the outcome) rebuild the hash index.
    void saveAndReindex();
    // Reads the manifest shown again, dropping unsaved edits; nothing while a
    // load is pending.
    void revertManifest();
    // Whether Save and Revert act now: a manifest is shown and no load is
    // pending; Save also waits for a batch tool's rewrite to end.
    bool canSave() const;
    bool canRevert() const;
    // A load asked for whose manifest is not shown yet.
    bool isLoadPending() const { return m_loadPending; }
    // A save asked for that has not ended yet.
    bool isSavePending() const { return m_savesPending > 0; }
    // Set by the batch tools while they rewrite the folder's manifests: the
    // open manifest's file is one of them, so Save waits.
    void setDatasetRewriteInProgress(bool on);
    bool isDatasetRewriteInProgress() const { return m_rewriteInProgress; }
    static QString saveOffDuringRewriteText();
    // After a batch run rewrote the folder: reloads the open manifest unless it
    // has unsaved edits. Returns whether it reloaded.
    bool reloadSelectedManifestIfClean();

    // ---- image-hash index ----

    void setHashIndexBuilder(HashIndexBuilder builder) { m_hashIndexBuilder = std::move(builder); }
    // Rebuilds the index for the current folder (unless `force` is off and it
    // was built for this folder already). Nothing happens without a folder or a
    // builder. Each rebuild stores its own result when it ends.
    void rebuildHashIndex(bool force);

    // Conflicts as the index was last built: hashes carrying more than one label.
    // Every player's cards of the loaded manifest count (0 without a selected file).
    int playerConflictCount() const;
    bool isPlayerCardInConflict(std::size_t playerPosition, std::size_t card) const;
    int boardConflictCount() const;
    bool isBoardCardInConflict(std::size_t card) const;

    // ---- saved card crops ----

    // The picture of a crop path stored in the manifest, read with the manifest;
    // none when the path leads nowhere inside the dataset folder or the file is
    // not a picture.
    std::optional<QImage> savedCrop(const std::optional<QString> &storedPath) const;

    // True while listing, loading, saving, an index build or a pot reading is under way.
    bool isFileWorkPending() const { return m_pendingJobs > 0; }

signals:
    // Any field of the state changed.
    void changed();
    // Asks the fields holding typed text to store it now (commitEditsInProgress).
    void commitEditsRequested();
    // A box was just selected, from the canvas or the inspector: the canvas
    // takes the keyboard, so arrows move the box and Escape ends the selection.
    void boxSelected();
    // The manifest list changed (a folder was listed).
    void manifestsChanged();

private:
    struct LoadResult;

    // Whether a navigation may go on: asks when edits are unsaved. `proceed`
    // runs now, after a successful save, or never.
    void navigate(std::function<void()> proceed);
    void resetSelection();
    void listFolder();
    PlayerHypothesis *hypothesisAt(std::size_t playerPosition);
    void writePlayerLabel(std::size_t playerPosition, int card, const QString &label);
    void writeBoardLabel(int card, const QString &label);
    void applyLoad(LoadResult result);
    void loadPlayerImage();
    template <class Work, class Apply>
    void runFileJob(QThreadPool &pool, Work work, Apply apply);

    VisualizerState m_state;
    // The loaded manifest's source document, whose unknown keys a save puts back.
    ManifestDocument m_document;
    QHash<QString, QImage> m_savedCrops;

    DiscardPrompt m_discardPrompt;
    QString m_snapshotsFolder;
    PotTextRecognizer m_potTextRecognizer;
    int m_potReadings = 0;
    HashIndexBuilder m_hashIndexBuilder;

    // Loads and player pictures older than the newest request are dropped.
    quint64 m_loadGeneration = 0;
    quint64 m_playerImageGeneration = 0;
    // Counts edits since the last load, so a save knows whether edits came in meanwhile.
    quint64 m_editGeneration = 0;
    int m_pendingJobs = 0;
    // The file the shown manifest was read from: where a save writes.
    std::optional<QString> m_shownManifest;
    quint64 m_shownDocument = 0;
    bool m_loadPending = false;
    int m_savesPending = 0;
    bool m_rewriteInProgress = false;

    // Listing, loading and saving, one at a time in order.
    QThreadPool m_files;
    QThreadPool m_index;
    QThreadPool m_recognition;
};

} // namespace quorvel
