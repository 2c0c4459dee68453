/*
 * Holds the Annotator's state and announces its changes through the single signal changed(). The
 * simple setters return early when the value is already there; edits of the manifest pass through
 * editManifest(), which also marks the state dirty. The selected player is stored by number and
 * looked up in the list on each use. The conflict queries compare the manifest's card hashes with
 * the hash index and change nothing. Work on files, index and recognition has a pool each, and the
 * destructor waits for all three.
 */
#include "annotator/VisualizerViewModel.h"

#include "annotator/PotTextReader.h"

namespace quorvel {

VisualizerViewModel::VisualizerViewModel(QObject *parent)
    : QObject(parent)
{
    // One thread per pool means that jobs of the same pool run one at a time and never overlap.
    m_files.setMaxThreadCount(1);
    m_files.setObjectName(QStringLiteral("VisualizerViewModel.files"));
    m_index.setMaxThreadCount(1);
    m_index.setObjectName(QStringLiteral("VisualizerViewModel.index"));
    // Readings wait on the shared vision pool; they get a thread of their own so
    // a slow one never holds up loading and saving.
    m_recognition.setMaxThreadCount(1);
    m_recognition.setObjectName(QStringLiteral("VisualizerViewModel.recognition"));
    m_potTextRecognizer = PotTextReader::read;
}

VisualizerViewModel::~VisualizerViewModel()
{
    // Waiting here, before any member is destroyed, keeps this object whole for jobs still queued
    // or running.
    m_files.waitForDone();
    m_index.waitForDone();
    m_recognition.waitForDone();
}

void VisualizerViewModel::setEditMode(bool on)
{
    // Without this return a listener that writes the value back on changed() would set off an
    // endless round of signals.
    if (m_state.editMode == on)
        return;
    m_state.editMode = on;
    emit changed();
}

void VisualizerViewModel::setActiveLayer(EditLayer layer)
{
    if (m_state.activeLayer == layer)
        return;
    m_state.activeLayer = layer;
    // The silent reset is used so that the new layer and the empty selection are announced by one
    // changed().
    resetSelection();
    emit changed();
}

void VisualizerViewModel::setShowStatusPopover(bool shown)
{
    if (m_state.showStatusPopover == shown)
        return;
    m_state.showStatusPopover = shown;
    emit changed();
}

// Signals even when the text is the same as before, unlike the setters above.
void VisualizerViewModel::setStatus(const QString &status)
{
    m_state.status = status;
    emit changed();
}

void VisualizerViewModel::editManifest(const std::function<void(DatasetManifest &)> &edit)
{
    // With no manifest the edit is not run at all, and the state stays as it was, without a
    // signal.
    if (!m_state.manifest)
        return;
    // Works on the manifest in place; the call counts as an edit even if the function changes
    // nothing.
    edit(*m_state.manifest);
    markDirty();
    emit changed();
}

void VisualizerViewModel::markDirty()
{
    // Counted before the early return, because isDirty alone cannot show that a further edit
    // followed the first.
    ++m_editGeneration;
    if (m_state.isDirty)
        return;
    m_state.isDirty = true;
    // Written on the first edit only, so later edits do not overwrite a status message set in
    // between.
    m_state.status = QStringLiteral("Edited");
}

void VisualizerViewModel::clearSelection()
{
    resetSelection();
    emit changed();
}

// Sends no signal: callers finish their other changes and then emit changed() themselves.
void VisualizerViewModel::resetSelection()
{
    m_state.selectedCardIdx.reset();
    m_state.selectedTokenIdx.reset();
    m_state.selectedBoardIdx.reset();
    m_state.selectedPot = false;
}

bool VisualizerViewModel::hasSelection() const
{
    // The optionals are tested for presence, so a selected index of 0 counts.
    return m_state.selectedCardIdx || m_state.selectedTokenIdx || m_state.selectedBoardIdx || m_state.selectedPot;
}

// Finds a field's box by the stored token index and falls back to the text when that index is
// missing or out of range. With index 7, five tokens and the value "1200", the first token reading
// exactly "1200" gives the box. An index in range wins even if its token's text differs from the
// value.
std::optional<Rect> VisualizerViewModel::tokenRect(const DatasetManifest::Player &player, TokenField field)
{
    const PlayerHypothesis &h = player.hypothesis;
    const std::optional<QString> &value = field == TokenField::name ? h.name : field == TokenField::stack ? h.stack : h.bet;
    const std::optional<qint64> &index =
        field == TokenField::name ? h.nameTokenIndex : field == TokenField::stack ? h.stackTokenIndex : h.betTokenIndex;
    if (index && *index >= 0 && std::size_t(*index) < player.tokens.size())
        return player.tokens[std::size_t(*index)].box;
    if (value) {
        for (const OCRToken &token : player.tokens) {
            if (token.text == *value)
                return token.box;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> VisualizerViewModel::selectedPlayerPosition() const
{
    if (!m_state.manifest)
        return std::nullopt;
    const std::vector<DatasetManifest::Player> &players = m_state.manifest->players;
    // The selection is a player's number, not a position, hence the search; if two players share a
    // number, the first one wins.
    for (std::size_t i = 0; i < players.size(); ++i) {
        if (players[i].index == m_state.selectedPlayerIndex)
            return i;
    }
    return std::nullopt;
}

// The pointer leads into the manifest held by the state, so it must not be kept across a load or
// an edit that changes the player list.
const DatasetManifest::Player *VisualizerViewModel::selectedPlayer() const
{
    const std::optional<std::size_t> position = selectedPlayerPosition();
    return position ? &m_state.manifest->players[*position] : nullptr;
}

std::vector<VisualizerViewModel::PlayerPickerItem> VisualizerViewModel::playerPickerItems() const
{
    std::vector<PlayerPickerItem> items;
    if (!m_state.manifest)
        return items;
    // The numbers are counted from the list's length, not read from the players: three players
    // give 1, 2 and 3.
    const qint64 count = qint64(m_state.manifest->players.size());
    for (qint64 n = 1; n <= count; ++n)
        items.push_back(PlayerPickerItem{QStringLiteral("Player %1").arg(n), n});
    return items;
}

void VisualizerViewModel::setSelectedPlayerIndex(qint64 number)
{
    if (m_state.selectedPlayerIndex == number)
        return;
    // A label typed for the previous player is stored for that player.
    commitEditsInProgress();
    m_state.selectedPlayerIndex = number;
    // Card and token positions refer to the previous player's lists. The board and pot selection
    // belongs to the table and stays.
    m_state.selectedCardIdx.reset();
    m_state.selectedTokenIdx.reset();
    loadPlayerImage();
    emit changed();
}

// Counts cards, not hashes: two cards with the same conflicting hash add 2.
int VisualizerViewModel::playerConflictCount() const
{
    if (!m_state.manifest || !m_state.selectedManifest)
        return 0;
    int count = 0;
    for (const DatasetManifest::Player &player : m_state.manifest->players) {
        if (!player.hypothesis.cardsHashes)
            continue;
        for (const std::optional<QString> &hash : *player.hypothesis.cardsHashes) {
            if (hash && !hash->isEmpty()) {
                const auto it = m_state.hashIndex.player.constFind(*hash);
                // The comparison adds 1 or 0; a hash the index does not know is no conflict, and
                // the end test keeps it from being dereferenced.
                count += it != m_state.hashIndex.player.cend() && it->isInConflict();
            }
        }
    }
    return count;
}

bool VisualizerViewModel::isPlayerCardInConflict(std::size_t playerPosition, std::size_t card) const
{
    if (!m_state.manifest || playerPosition >= m_state.manifest->players.size())
        return false;
    const std::optional<OptionalStrings> &hashes = m_state.manifest->players[playerPosition].hypothesis.cardsHashes;
    // The order matters, as each test guards the access in the next. A position past the list, a
    // missing hash and an empty one all mean no conflict.
    if (!hashes || card >= hashes->size() || !(*hashes)[card] || (*hashes)[card]->isEmpty())
        return false;
    const auto it = m_state.hashIndex.player.constFind(*(*hashes)[card]);
    return it != m_state.hashIndex.player.cend() && it->isInConflict();
}

int VisualizerViewModel::boardConflictCount() const
{
    if (!m_state.manifest || !m_state.manifest->table.boardCardsHashes)
        return 0;
    int count = 0;
    // Asks the single-card query for each position, so the total cannot differ from the cards
    // reported one by one.
    for (std::size_t i = 0; i < m_state.manifest->table.boardCardsHashes->size(); ++i)
        count += isBoardCardInConflict(i);
    return count;
}

bool VisualizerViewModel::isBoardCardInConflict(std::size_t card) const
{
    if (!m_state.manifest)
        return false;
    const std::optional<OptionalStrings> &hashes = m_state.manifest->table.boardCardsHashes;
    if (!hashes || card >= hashes->size() || !(*hashes)[card] || (*hashes)[card]->isEmpty())
        return false;
    // Looks in the board half of the index only; the same hash string among player cards has no
    // say here.
    const auto it = m_state.hashIndex.board.constFind(*(*hashes)[card]);
    return it != m_state.hashIndex.board.cend() && it->isInConflict();
}

// Answers from the crops held in memory, keyed by the stored path, and reads no file. An unknown
// path gives none, just like a missing one.
std::optional<QImage> VisualizerViewModel::savedCrop(const std::optional<QString> &storedPath) const
{
    if (!storedPath)
        return std::nullopt;
    const auto it = m_savedCrops.constFind(*storedPath);
    if (it == m_savedCrops.cend())
        return std::nullopt;
    // The returned QImage shares its pixels with the stored one until either is changed, so the
    // copy is cheap.
    return *it;
}

} // namespace quorvel
