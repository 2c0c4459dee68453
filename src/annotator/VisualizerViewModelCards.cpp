// Player values and tokens, card boxes and labels, the board and the pot, card
// pictures and pot text: the inspector's operations on the loaded manifest.
#include "annotator/VisualizerViewModel.h"

#include "annotator/VisualizerViewModelJobs.h"
#include "annotator/cards/CardArrays.h"
#include "annotator/cards/CardLabels.h"
#include "recognition/engine/VisionOCRService.h"

namespace quorvel {

namespace {

// Returns a reference into the hypothesis, so callers can assign or reset the value in place. Any
// field other than name and stack leads to the bet.
std::optional<QString> &valueOf(PlayerHypothesis &h, VisualizerViewModel::TokenField field)
{
    using Field = VisualizerViewModel::TokenField;
    return field == Field::name ? h.name : field == Field::stack ? h.stack : h.bet;
}

// The counterpart of valueOf, choosing by the same field: callers use the two together so that a
// value and its token index change as a pair.
std::optional<qint64> &indexOf(PlayerHypothesis &h, VisualizerViewModel::TokenField field)
{
    using Field = VisualizerViewModel::TokenField;
    return field == Field::name ? h.nameTokenIndex : field == Field::stack ? h.stackTokenIndex : h.betTokenIndex;
}

// Entry `card` of a per-card list, when the list has one.
std::optional<QString> entry(const std::optional<OptionalStrings> &list, int card)
{
    // Readers such as playerCardImage are const and cannot align the lists first, so a list that
    // is absent or shorter than the boxes has to be accepted here.
    if (!list || card < 0 || std::size_t(card) >= list->size())
        return std::nullopt;
    return (*list)[std::size_t(card)];
}

} // namespace

// Takes a position in the players list, not a player's `index` value. The pointer leads into the
// loaded manifest, so it must not be kept across a load or a change of the players list. Callers
// test it for null, which covers both a missing manifest and a position past the end.
PlayerHypothesis *VisualizerViewModel::hypothesisAt(std::size_t playerPosition)
{
    if (!m_state.manifest || playerPosition >= m_state.manifest->players.size())
        return nullptr;
    return &m_state.manifest->players[playerPosition].hypothesis;
}

// ---- player values and tokens ----

void VisualizerViewModel::assignToken(std::size_t playerPosition, int token, TokenField field)
{
    PlayerHypothesis *h = hypothesisAt(playerPosition);
    // `tokens` is null exactly when `h` is, and the test below checks `h` first, so the list is
    // never reached through a null pointer.
    const std::vector<OCRToken> *tokens = h ? &m_state.manifest->players[playerPosition].tokens : nullptr;
    if (!h || token < 0 || std::size_t(token) >= tokens->size())
        return;
    // Taking token 3 with the text "1200" as the stack stores "1200" and the index 3. tokenColor
    // then returns blue for that token, unless the name also points at 3.
    valueOf(*h, field) = (*tokens)[std::size_t(token)].text;
    indexOf(*h, field) = token;
    markDirty();
    emit changed();
}

void VisualizerViewModel::clearPlayerValue(std::size_t playerPosition, TokenField field)
{
    PlayerHypothesis *h = hypothesisAt(playerPosition);
    if (!h)
        return;
    valueOf(*h, field).reset();
    // An index left behind would keep the token coloured for a value that is gone.
    indexOf(*h, field).reset();
    markDirty();
    emit changed();
}

// ---- player cards ----

void VisualizerViewModel::addPlayerCard(std::size_t playerPosition)
{
    PlayerHypothesis *h = hypothesisAt(playerPosition);
    if (!h || h->cardsRects.size() >= std::size_t(kMaxPlayerCards))
        return;
    // Read before the box is added, n is both the number of existing boxes and the position of the
    // new one. The first box starts at x 0.38, the second at 0.5 and ends at 0.72.
    const std::size_t n = h->cardsRects.size();
    // Cut first: an entry beyond the boxes belongs to no card and must not become the new one's.
    CardArrays::align(*h);
    h->cardsRects.push_back(Rect{0.38 + 0.12 * double(n), 0.08, 0.22, 0.32});
    // The second call gives the new box its own entries in the per-card lists, which the first
    // call had matched to the old number of boxes.
    CardArrays::align(*h);
    m_state.selectedCardIdx = int(n);
    m_state.selectedTokenIdx.reset();
    m_state.selectedBoardIdx.reset();
    markDirty();
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::clearPlayerCards(std::size_t playerPosition)
{
    PlayerHypothesis *h = hypothesisAt(playerPosition);
    if (!h)
        return;
    h->cardsRects.clear();
    // Each list is replaced by one that is present but empty, rather than being unset.
    for (auto *list : {&h->cardsLabels, &h->cardsCrops, &h->cardsHashes, &h->cardsSuggested})
        list->emplace();
    m_state.selectedCardIdx.reset();
    markDirty();
    emit changed();
}

// Clears the other indexes one by one instead of calling resetSelection, so that selectedPot keeps
// its value.
void VisualizerViewModel::selectPlayerCard(int index)
{
    m_state.selectedCardIdx = index;
    m_state.selectedTokenIdx.reset();
    m_state.selectedBoardIdx.reset();
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::writePlayerLabel(std::size_t playerPosition, int card, const QString &label)
{
    PlayerHypothesis *h = hypothesisAt(playerPosition);
    if (!h)
        return;
    // The label list may be absent or of another length than the boxes. Aligning it first is what
    // allows the lookup below to dereference it and to compare `card` with its size.
    CardArrays::align(*h);
    if (card >= 0 && std::size_t(card) < h->cardsLabels->size())
        (*h->cardsLabels)[std::size_t(card)] = label;
    markDirty();
    emit changed();
}

void VisualizerViewModel::setPlayerCardLabelText(const QString &text, std::size_t playerPosition, int card)
{
    writePlayerLabel(playerPosition, card, normalizeCardLabel(text));
}

void VisualizerViewModel::setPlayerCardLabel(std::size_t playerPosition, int card, const QString &label)
{
    writePlayerLabel(playerPosition, card, label);
}

void VisualizerViewModel::setPlayerCardBack(std::size_t playerPosition, int card)
{
    // The word goes in directly, without passing through normalizeCardLabel as typed text does.
    writePlayerLabel(playerPosition, card, QStringLiteral("back"));
}

// ---- board and pot ----

void VisualizerViewModel::addBoardCard()
{
    if (!m_state.manifest)
        return;
    DatasetManifest::Table &table = m_state.manifest->table;
    // A board list that is absent counts as zero boxes, so the first card can be added to a
    // manifest that has none.
    const std::size_t n = table.boardCardsRects ? table.boardCardsRects->size() : 0;
    if (n >= std::size_t(kMaxBoardCards))
        return;
    CardArrays::align(table);
    if (!table.boardCardsRects)
        table.boardCardsRects.emplace();
    // The five boxes start at 0.18, 0.34, 0.5, 0.66 and 0.82. The fourth still has its full width
    // and ends at 0.86.
    const double x = 0.18 + 0.16 * double(n);
    // The fifth box would reach 1.02: it stops at the picture's edge.
    table.boardCardsRects->push_back(Rect{x, 0.1, std::min(0.2, 1 - x), 0.3});
    CardArrays::align(table);
    m_state.selectedBoardIdx = int(n);
    m_state.selectedTokenIdx.reset();
    m_state.selectedCardIdx.reset();
    m_state.selectedPot = false;
    markDirty();
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::removeLastBoardCards(int count)
{
    if (!m_state.manifest)
        return;
    DatasetManifest::Table &table = m_state.manifest->table;
    // The count must be positive before it is converted below: -1 would become a huge unsigned
    // number and remove the whole board.
    if (!table.boardCardsRects || table.boardCardsRects->empty() || count <= 0)
        return;
    // A count larger than the board removes what is there: asking for 7 of 5 boxes removes 5.
    const std::size_t removed = std::min(std::size_t(count), table.boardCardsRects->size());
    table.boardCardsRects->resize(table.boardCardsRects->size() - removed);
    const std::size_t remaining = table.boardCardsRects->size();
    CardArrays::trimBoard(table, remaining);
    // With five boxes and a count of 2, three remain: a selection of 3 or 4 is dropped, while 0 to
    // 2 still names the same box.
    if (m_state.selectedBoardIdx && *m_state.selectedBoardIdx >= int(remaining))
        m_state.selectedBoardIdx.reset();
    markDirty();
    emit changed();
}

void VisualizerViewModel::writeBoardLabel(int card, const QString &label)
{
    if (!m_state.manifest)
        return;
    DatasetManifest::Table &table = m_state.manifest->table;
    // As for player cards, the lists are aligned before the position is tested, so the test is
    // made against the current number of boxes.
    CardArrays::align(table);
    if (card >= 0 && std::size_t(card) < table.boardCardsLabels->size())
        (*table.boardCardsLabels)[std::size_t(card)] = label;
    markDirty();
    emit changed();
}

void VisualizerViewModel::setBoardCardLabelText(const QString &text, int card)
{
    writeBoardLabel(card, normalizeCardLabel(text));
}

void VisualizerViewModel::setBoardCardLabel(int card, const QString &label)
{
    writeBoardLabel(card, label);
}

void VisualizerViewModel::setBoardCardBack(int card)
{
    writeBoardLabel(card, QStringLiteral("back"));
}

void VisualizerViewModel::addOrSelectPot()
{
    if (!m_state.manifest)
        return;
    if (!m_state.manifest->table.potRect) {
        m_state.manifest->table.potRect = Rect{0.7, 0.06, 0.2, 0.1};
        // Only making the box is an edit. Selecting a pot that already exists leaves the dirty
        // flag alone.
        markDirty();
    }
    resetSelection();
    m_state.selectedPot = true;
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::removePot()
{
    if (!m_state.manifest)
        return;
    m_state.manifest->table.potRect.reset();
    m_state.manifest->table.pot.reset();
    m_state.selectedPot = false;
    markDirty();
    emit changed();
}

VisualizerViewModel::LabelCaption VisualizerViewModel::labelCaption(const std::optional<QString> &storedLabel)
{
    // An absent label is treated like an empty one. The caption shows the normalised form, which
    // can differ from the stored text because setPlayerCardLabel and setBoardCardLabel store a
    // label unchanged.
    const QString normalized = normalizeCardLabel(storedLabel.value_or(QString()));
    // Tested before validity, so a card without a label reads as a dash and is not flagged as
    // invalid.
    if (normalized.isEmpty())
        return {QStringLiteral("\u2014"), false};
    if (isValidCardLabel(normalized))
        return {normalized, false};
    return {QStringLiteral("Invalid"), true};
}

// ---- card pictures ----

std::optional<QImage> VisualizerViewModel::playerCardImage(std::size_t playerPosition, int card) const
{
    if (!m_state.manifest || playerPosition >= m_state.manifest->players.size())
        return std::nullopt;
    const PlayerHypothesis &h = m_state.manifest->players[playerPosition].hypothesis;
    // The boxes decide whether a card exists: a crop entry beyond them is never shown.
    if (card < 0 || std::size_t(card) >= h.cardsRects.size())
        return std::nullopt;
    if (std::optional<QImage> saved = savedCrop(entry(h.cardsCrops, card)))
        return saved;
    if (!m_state.playerImage)
        return std::nullopt;
    // The state holds the picture of the selected player only, so this fallback fits a card of
    // that player.
    return VisionOCRService::cropNormalized(*m_state.playerImage, h.cardsRects[std::size_t(card)]);
}

std::optional<QImage> VisualizerViewModel::boardCardImage(int card) const
{
    if (!m_state.manifest || !m_state.manifest->table.boardCardsRects)
        return std::nullopt;
    const DatasetManifest::Table &table = m_state.manifest->table;
    if (card < 0 || std::size_t(card) >= table.boardCardsRects->size())
        return std::nullopt;
    if (std::optional<QImage> saved = savedCrop(entry(table.boardCardsCrops, card)))
        return saved;
    if (!m_state.boardImage)
        return std::nullopt;
    return VisionOCRService::cropNormalized(*m_state.boardImage, (*table.boardCardsRects)[std::size_t(card)]);
}

std::optional<QImage> VisualizerViewModel::potCropImage() const
{
    if (!m_state.manifest || !m_state.manifest->table.potRect || !m_state.boardImage)
        return std::nullopt;
    return VisionOCRService::cropNormalized(*m_state.boardImage, *m_state.manifest->table.potRect);
}

// ---- pot text ----

void VisualizerViewModel::startPotOCR()
{
    if (!m_state.manifest || !m_state.manifest->table.potRect) {
        setStatus(QStringLiteral("Pot OCR: set potRect first"));
        return;
    }
    if (!m_state.boardImage) {
        setStatus(QStringLiteral("Pot OCR: no board image"));
        return;
    }
    const std::optional<QImage> cut = potCropImage();
    // The box and the picture exist here, yet the cut can still come back empty; it is reported
    // like a missing picture.
    if (!cut) {
        setStatus(QStringLiteral("Pot OCR: no board image"));
        return;
    }
    // Remembered so that the result can be matched with the manifest it was started for: a newer
    // load changes the number, and the comparison below then fails.
    const quint64 generation = m_loadGeneration;
    ++m_potReadings;
    // The recogniser and the cut are captured by value, so the worker reads neither the state nor
    // a member that the GUI thread may change meanwhile.
    runFileJob(m_recognition, [recognize = m_potTextRecognizer, picture = *cut] { return recognize(picture); },
               [this, generation](Expected<std::optional<QString>> text) {
                   // Comes before every early return, so that a dropped or failed reading also
                   // ends isPotOCRRunning.
                   --m_potReadings;
                   // The reading belongs to the manifest it was cut from.
                   if (generation != m_loadGeneration || !m_state.manifest)
                       return;
                   if (!text) {
                       m_state.status = QStringLiteral("Pot OCR: failed");
                       return;
                   }
                   // Two levels are unpacked here: the outer one reports a failure, handled above,
                   // and the inner one is unset when nothing was read, which clears the pot text.
                   m_state.manifest->table.pot = *text;
                   // Has to precede the status line, because a first edit sets the status to
                   // "Edited" and would overwrite the pot message.
                   markDirty();
                   m_state.status = *text ? QStringLiteral("Pot OCR: ") + **text : QStringLiteral("Pot OCR: not found");
               });
}

} // namespace quorvel
