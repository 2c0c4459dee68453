#pragma once

#include "datasettools/ToolProgress.h"
#include "recognition/types/DatasetManifest.h"

#include <QStringList>

namespace quorvel {

// "Copy Card Values (labels) to all": the labels of one player's cards in the
// manifest being edited go, card by card, to the same player's existing cards
// in every manifest of the folder; boxes are never made or moved.
namespace CardValuesCopy {

// The normalised labels of the first player with `playerIndex`, one per label
// slot (an absent slot gives ""); empty without such a player.
QStringList playerCardLabels(const DatasetManifest &manifest, qint64 playerIndex);
// Whether any of them is a card label.
bool hasValidLabel(const QStringList &labels);

// Writes the valid source labels into the player's slots (an empty slot, or any
// slot with `overwrite`), after aligning its per-card lists to its boxes.
// Returns the number of slots written.
int applyCardLabels(const QStringList &labels, DatasetManifest::Player &player, bool overwrite);

// "Values: updated U/N, labels copied L, skipped noCards=K, noPlayer=P".
QString run(const QStringList &manifests, const QStringList &labels, qint64 playerIndex, bool overwrite, bool preview,
            ToolProgress &progress);

} // namespace CardValuesCopy

} // namespace quorvel
