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

    // Writes the manifest back to its file: "Saved", or "Save failed: " with the
    // reason (the edits stay and so does the dirty flag). `done` runs once the
    // save has ended, with its outcome.
    void saveManifest(std::function<void(bool saved)> done = {});
    // Save, then (whatever the outcome) rebuild the hash index.
    void saveAndReindex();
    // Reads the current manifest again, dropping unsaved edits.
    void revertManifest();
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

    // True while listing, loading, saving or an index build is under way.
    bool isFileWorkPending() const { return m_pendingJobs > 0; }

signals:
    // Any field of the state changed.
    void changed();
    // The manifest list changed (a folder was listed).
    void manifestsChanged();

private:
    struct LoadResult;

    // Whether a navigation may go on: asks when edits are unsaved. `proceed`
    // runs now, after a successful save, or never.
    void navigate(std::function<void()> proceed);
    void resetSelection();
    void listFolder();
    void applyLoad(LoadResult result);
    void loadPlayerImage();
    template <class Work, class Apply>
    void runFileJob(QThreadPool &pool, Work work, Apply apply);

    VisualizerState m_state;
    // The loaded manifest's source document, whose unknown keys a save puts back.
    ManifestDocument m_document;
    QHash<QString, QImage> m_savedCrops;

    DiscardPrompt m_discardPrompt;
    HashIndexBuilder m_hashIndexBuilder;

    // Loads and player pictures older than the newest request are dropped.
    quint64 m_loadGeneration = 0;
    quint64 m_playerImageGeneration = 0;
    // Counts edits since the last load, so a save knows whether edits came in meanwhile.
    quint64 m_editGeneration = 0;
    int m_pendingJobs = 0;

    // Listing, loading and saving, one at a time in order.
    QThreadPool m_files;
    QThreadPool m_index;
};

} // namespace quorvel
