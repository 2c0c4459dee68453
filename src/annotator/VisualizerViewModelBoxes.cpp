// The canvas's editable boxes: which an overlay lists, how they look, and how
// a drag, a key or a click changes the manifest and the selection.
#include "annotator/VisualizerViewModel.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// Smallest side a box may have, as a fraction of the picture, so 0.02 is a fiftieth of its width
// or height. clampedBox also uses it in place of a side that is not finite.
constexpr double kMinBoxSide = 0.02;

// Range check for a selection or a caller's index. An unset index and a negative one both count as
// outside, so with a size of 3 only 0, 1 and 2 pass. A plain int converts to the optional, which
// is how boxRect calls it.
bool inside(std::optional<int> index, std::size_t size)
{
    return index && *index >= 0 && std::size_t(*index) < size;
}

} // namespace

VisualizerViewModel::BoxColor VisualizerViewModel::tokenColor(std::size_t playerPosition, std::size_t token) const
{
    if (!m_state.manifest || playerPosition >= m_state.manifest->players.size())
        return BoxColor::fadedBlue;
    const PlayerHypothesis &h = m_state.manifest->players[playerPosition].hypothesis;
    const qint64 i = qint64(token);
    // An unset index equals no token position, so a value without an index colours nothing. The
    // order of the tests settles a shared token: with the name and the stack both at 2, token 2 is
    // green.
    if (h.nameTokenIndex == i)
        return BoxColor::green;
    if (h.stackTokenIndex == i)
        return BoxColor::blue;
    if (h.betTokenIndex == i)
        return BoxColor::red;
    return BoxColor::fadedBlue;
}

std::vector<VisualizerViewModel::OverlayItem> VisualizerViewModel::overlayItems(OverlayKind kind) const
{
    std::vector<OverlayItem> items;
    if (!m_state.manifest)
        return items;
    const VisualizerState &s = m_state;
    // Keeps only the item at `selected` when set (none when it lies beyond the list).
    const auto keepSelected = [&items](std::optional<int> selected) {
        if (!selected)
            return;
        // An item's index is its position in the full list, so it still identifies the box once
        // others are erased. Of three tokens, a selection of 1 leaves tok_1 alone; a selection of
        // 5 leaves nothing.
        std::erase_if(items, [&](const OverlayItem &item) { return item.index != *selected; });
        for (OverlayItem &item : items)
            item.isSelected = true;
    };

    switch (kind) {
    case OverlayKind::tokens: {
        const std::optional<std::size_t> p = selectedPlayerPosition();
        // A selection in another overlay hides the tokens completely. The token selection itself
        // is not tested here, because keepSelected narrows the list to it below.
        if (!p || s.selectedCardIdx || s.selectedBoardIdx || s.selectedPot)
            return items;
        const std::vector<OCRToken> &tokens = s.manifest->players[*p].tokens;
        for (std::size_t i = 0; i < tokens.size(); ++i)
            items.push_back({QStringLiteral("tok_%1").arg(i), tokens[i].text, tokenColor(*p, i), int(i), false});
        keepSelected(s.selectedTokenIdx);
        return items;
    }
    case OverlayKind::cards: {
        const std::optional<std::size_t> p = selectedPlayerPosition();
        if (!p || s.selectedTokenIdx || s.selectedBoardIdx || s.selectedPot)
            return items;
        const std::vector<Rect> &rects = s.manifest->players[*p].hypothesis.cardsRects;
        for (std::size_t i = 0; i < rects.size(); ++i)
            items.push_back({QStringLiteral("card_%1").arg(i), QStringLiteral("C%1").arg(i + 1), BoxColor::orange,
                             int(i), false});
        keepSelected(s.selectedCardIdx);
        return items;
    }
    case OverlayKind::board: {
        const std::optional<std::vector<Rect>> &rects = s.manifest->table.boardCardsRects;
        if (!rects || s.selectedPot)
            return items;
        for (std::size_t i = 0; i < rects->size(); ++i)
            items.push_back({QStringLiteral("board_%1").arg(i), QStringLiteral("B%1").arg(i + 1), BoxColor::purple,
                             int(i), false});
        // The board's own selection is tested first, so a token or card index set at the same time
        // does not empty the list.
        if (s.selectedBoardIdx)
            keepSelected(s.selectedBoardIdx);
        else if (s.selectedTokenIdx || s.selectedCardIdx)
            items.clear();
        return items;
    }
    case OverlayKind::pot:
        if (!s.manifest->table.potRect || s.selectedTokenIdx || s.selectedCardIdx || s.selectedBoardIdx)
            return items;
        // There is at most one pot, so its selected mark comes straight from the flag and
        // keepSelected is not needed.
        items.push_back({QStringLiteral("pot"), QStringLiteral("Pot"), BoxColor::red, 0, s.selectedPot});
        return items;
    }
    return items;
}

// Tokens and cards lie over the same player picture, so only the overlay of the active layer can
// take the pointer. The board and the pot do not depend on the layer. An overlay's own selection
// does not switch it off.
bool VisualizerViewModel::overlayTakesInput(OverlayKind kind) const
{
    const VisualizerState &s = m_state;
    switch (kind) {
    case OverlayKind::tokens: return !s.selectedCardIdx && s.activeLayer == EditLayer::tokens;
    case OverlayKind::cards: return !s.selectedTokenIdx && s.activeLayer == EditLayer::cards;
    case OverlayKind::board: return !s.selectedTokenIdx && !s.selectedCardIdx && !s.selectedPot;
    case OverlayKind::pot: return !s.selectedTokenIdx && !s.selectedCardIdx && !s.selectedBoardIdx;
    }
    return false;
}

double VisualizerViewModel::overlayOpacity(OverlayKind kind) const
{
    if (kind == OverlayKind::tokens)
        return m_state.activeLayer == EditLayer::tokens ? 1.0 : 0.75;
    if (kind == OverlayKind::cards)
        return m_state.activeLayer == EditLayer::cards ? 1.0 : 0.75;
    return 1.0;
}

// The shared lookup and range check: nudgeSelectedBox indexes the lists directly once this has
// returned a box. The result is a copy, so changing it leaves the manifest as it was. For the pot
// both position arguments are ignored.
std::optional<Rect> VisualizerViewModel::boxRect(OverlayKind kind, std::size_t playerPosition, int index) const
{
    if (!m_state.manifest)
        return std::nullopt;
    const DatasetManifest &m = *m_state.manifest;
    switch (kind) {
    case OverlayKind::tokens:
        if (playerPosition < m.players.size() && inside(index, m.players[playerPosition].tokens.size()))
            return m.players[playerPosition].tokens[std::size_t(index)].box;
        return std::nullopt;
    case OverlayKind::cards:
        if (playerPosition < m.players.size() && inside(index, m.players[playerPosition].hypothesis.cardsRects.size()))
            return m.players[playerPosition].hypothesis.cardsRects[std::size_t(index)];
        return std::nullopt;
    case OverlayKind::board:
        if (m.table.boardCardsRects && inside(index, m.table.boardCardsRects->size()))
            return (*m.table.boardCardsRects)[std::size_t(index)];
        return std::nullopt;
    case OverlayKind::pot:
        return m.table.potRect;
    }
    return std::nullopt;
}

// Values that are not finite are replaced before the clamping, because std::clamp would let a NaN
// through. An infinite side therefore becomes 0.02 rather than 1, and an infinite origin becomes
// 0.
Rect VisualizerViewModel::clampedBox(const Rect &r)
{
    // A rectangle from a file may hold anything; nothing that is not finite is stored.
    const auto finite = [](double value, double fallback) { return std::isfinite(value) ? value : fallback; };
    // The size first, so the 0.02 floor cannot push the far edge past the picture.
    const double width = std::clamp(finite(r.width, kMinBoxSide), kMinBoxSide, 1.0);
    const double height = std::clamp(finite(r.height, kMinBoxSide), kMinBoxSide, 1.0);
    // The width is at most 1 by now, so the upper limit is never negative and std::clamp gets a
    // valid range. A box at x 0.9 with width 0.3 moves to 0.7 and keeps its width.
    const double x = std::clamp(finite(r.x, 0), 0.0, 1 - width);
    const double y = std::clamp(finite(r.y, 0), 0.0, 1 - height);
    return Rect{x, y, width, height};
}

void VisualizerViewModel::setBoxRect(OverlayKind kind, std::size_t playerPosition, int index, const Rect &rect)
{
    // For tokens, cards and board boxes this test is also what makes the unchecked indexing in the
    // switch below valid.
    if (!boxRect(kind, playerPosition, index) && !(kind == OverlayKind::pot && m_state.manifest))
        return;
    const Rect clamped = clampedBox(rect);
    DatasetManifest &m = *m_state.manifest;
    switch (kind) {
    case OverlayKind::tokens:
        m.players[playerPosition].tokens[std::size_t(index)].box = clamped;
        break;
    case OverlayKind::cards:
        m.players[playerPosition].hypothesis.cardsRects[std::size_t(index)] = clamped;
        break;
    case OverlayKind::board:
        (*m.table.boardCardsRects)[std::size_t(index)] = clamped;
        break;
    case OverlayKind::pot:
        m.table.potRect = clamped;
        break;
    }
    markDirty();
    emit changed();
}

// Finds the selected box of the given kind, passes its rectangle through `step` and writes the
// answer back to the same place. Tokens and cards are reached through the selected player's
// position in the list, not through the player number in the state.
void VisualizerViewModel::nudgeSelectedBox(OverlayKind kind, const std::function<Rect(const Rect &)> &step)
{
    if (!m_state.manifest)
        return;
    std::optional<int> index;
    std::size_t position = 0;
    switch (kind) {
    case OverlayKind::tokens:
    case OverlayKind::cards: {
        const std::optional<std::size_t> p = selectedPlayerPosition();
        if (!p)
            return;
        position = *p;
        index = kind == OverlayKind::tokens ? m_state.selectedTokenIdx : m_state.selectedCardIdx;
        break;
    }
    case OverlayKind::board:
        index = m_state.selectedBoardIdx;
        break;
    case OverlayKind::pot:
        // The pot has no list. The 0 only says that it is selected, so that the test on `index`
        // below lets it through.
        if (m_state.selectedPot)
            index = 0;
        break;
    }
    if (!index)
        return;
    // A stored selection may lie beyond the current list, since the select methods do not check
    // it, so it is verified here before the list is indexed.
    const std::optional<Rect> current = boxRect(kind, position, *index);
    if (!current)
        return;
    // `step` gets a copy, and its result is stored as returned, so the limits of a keyboard step
    // are decided by `step`.
    const Rect next = step(*current);
    DatasetManifest &m = *m_state.manifest;
    switch (kind) {
    case OverlayKind::tokens: m.players[position].tokens[std::size_t(*index)].box = next; break;
    case OverlayKind::cards: m.players[position].hypothesis.cardsRects[std::size_t(*index)] = next; break;
    case OverlayKind::board: (*m.table.boardCardsRects)[std::size_t(*index)] = next; break;
    case OverlayKind::pot: m.table.potRect = next; break;
    }
    markDirty();
    emit changed();
}

void VisualizerViewModel::selectToken(int index)
{
    // The reset has to come before the assignment, or it would clear the index just chosen.
    resetSelection();
    m_state.selectedTokenIdx = index;
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::selectPlayerCardBox(int index)
{
    resetSelection();
    // This is a position in the selected player's cardsRects, so it has a meaning only together
    // with the selected player.
    m_state.selectedCardIdx = index;
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::selectBoardCard(int index)
{
    resetSelection();
    m_state.selectedBoardIdx = index;
    emit boxSelected();
    emit changed();
}

void VisualizerViewModel::selectPot()
{
    resetSelection();
    m_state.selectedPot = true;
    // Both signals follow the state change, so a directly connected slot already reads the new
    // selection.
    emit boxSelected();
    emit changed();
}

} // namespace quorvel
