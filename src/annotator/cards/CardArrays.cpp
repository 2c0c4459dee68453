/*
 * Brings the lists of a player's or the board's cards to the length of the box list through one
 * shared resize, which keeps the entries in front at their index. The box lists are only read for
 * their size.
 */
#include "annotator/cards/CardArrays.h"

namespace quorvel::CardArrays {

void alignList(std::optional<OptionalStrings> &list, std::size_t count)
{
    if (!list)
        list.emplace();
    list->resize(count);
}

void align(PlayerHypothesis &hypothesis)
{
    const std::size_t count = hypothesis.cardsRects.size();
    for (auto *list : {&hypothesis.cardsLabels, &hypothesis.cardsCrops, &hypothesis.cardsHashes,
                       &hypothesis.cardsSuggested})
        alignList(*list, count);
}

void align(DatasetManifest::Table &table)
{
    const std::size_t count = table.boardCardsRects ? table.boardCardsRects->size() : 0;
    for (auto *list : {&table.boardCardsLabels, &table.boardCardsCrops, &table.boardCardsHashes,
                       &table.boardCardsSuggested})
        alignList(*list, count);
}

void trimBoard(DatasetManifest::Table &table, std::size_t count)
{
    align(table);
    for (auto *list : {&table.boardCardsLabels, &table.boardCardsCrops, &table.boardCardsHashes,
                       &table.boardCardsSuggested}) {
        // Aligning first made sure each list exists. This step only shortens: with 5 boxes, a
        // count of 3 leaves 3 entries and a count of 7 leaves 5.
        if ((*list)->size() > count)
            (*list)->resize(count);
    }
}

} // namespace quorvel::CardArrays
