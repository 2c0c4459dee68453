/*
 * Gathers, for each crop hash, the labels and positions of the cards that have it. build() walks
 * the manifests through ManifestBatch::forEachReadable and calls add() once for the board and once
 * per player; add() merges each card into the map it was given. A hash seen on both a board card
 * and a player card therefore has two separate entries.
 */
#include "datasettools/batch/HashIndexBuilder.h"

#include "annotator/cards/CardLabels.h"
#include "datasettools/batch/ManifestBatch.h"

#include <functional>

namespace quorvel::HashIndexBuilder {

namespace {

void add(QHash<QString, HashEntry> &entries, const std::optional<OptionalStrings> &hashes,
         const std::optional<OptionalStrings> &labels, const QString &manifest,
         const std::function<HashLocation::Kind(qint64)> &kind)
{
    if (!hashes)
        return;
    for (std::size_t c = 0; c < hashes->size(); ++c) {
        const std::optional<QString> &hash = (*hashes)[c];
        if (!hash || hash->isEmpty())
            continue;
        // The first card with a hash creates its entry; later ones, from any manifest, add to the
        // same entry.
        HashEntry &entry = entries[*hash];
        // The label list may be missing or shorter than the hash list. A card without a valid
        // label still gets its location below, so an entry can have locations and no labels, which
        // LabelsByHashFill counts as invalid.
        if (labels && c < labels->size() && (*labels)[c] && !(*labels)[c]->isEmpty()) {
            const QString label = normalizeCardLabel(*(*labels)[c]);
            if (isValidCardLabel(label))
                entry.labels.insert(label);
        }
        entry.locations.push_back(HashLocation{manifest, kind(qint64(c))});
    }
}

} // namespace

HashIndex build(const QString &, const QStringList &manifests)
{
    HashIndex index;
    ToolProgress quiet;
    ManifestBatch::forEachReadable(manifests, quiet, [&](const QString &path, const ManifestDocument &document) {
        const DatasetManifest &manifest = document.manifest;
        add(index.board, manifest.table.boardCardsHashes, manifest.table.boardCardsLabels, path,
            [](qint64 card) { return HashLocation::Kind(HashLocation::Board{card}); });
        for (const DatasetManifest::Player &player : manifest.players) {
            // Player cards are located by the player's own `index`, not by its place in the list.
            add(index.player, player.hypothesis.cardsHashes, player.hypothesis.cardsLabels, path,
                [&player](qint64 card) { return HashLocation::Kind(HashLocation::Player{player.index, card}); });
        }
    });
    return index;
}

} // namespace quorvel::HashIndexBuilder
