/*
 * Gives cards the label their crop hash has in a ready-made HashIndex, for board or player cards.
 * run() picks the matching map of the index and visits each readable manifest; fill() decides card
 * by card, edits the labels in memory and adds to the shared Counts. run() then writes the
 * manifest if a label was set, and turns the counts into the status text. A preview takes the same
 * decisions but neither edits nor writes.
 */
#include "datasettools/batch/LabelsByHashFill.h"

#include "datasettools/batch/ManifestBatch.h"

namespace quorvel::LabelsByHashFill {

namespace {

// Totals over the whole run. `scanned` and `updated` count manifests, the others count cards; a
// card without a hash, or with a hash the index lacks, is in none of them.
struct Counts {
    int scanned = 0;
    int eligible = 0;
    int applied = 0;
    int updated = 0;
    int conflicts = 0;
    int invalid = 0;
    int filledSkipped = 0;
};

// One group of cards (the board, or one player): fills its labels from the
// index. Returns whether a label was set.
bool fill(const std::optional<OptionalStrings> &hashes, std::optional<OptionalStrings> &labels,
          const QHash<QString, HashEntry> &index, bool overwrite, bool preview, Counts &counts)
{
    if (!hashes)
        return false;
    bool changed = false;
    for (std::size_t c = 0; c < hashes->size(); ++c) {
        const std::optional<QString> &hash = (*hashes)[c];
        if (!hash || hash->isEmpty())
            continue;
        const auto entry = index.constFind(*hash);
        if (entry == index.constEnd())
            continue;
        // These tests come before the filled one, so a filled card whose hash has no label or
        // several is counted as invalid or conflicting, not as filledSkipped.
        if (entry->labels.isEmpty()) {
            ++counts.invalid;
            continue;
        }
        if (entry->labels.size() > 1) {
            ++counts.conflicts;
            continue;
        }
        const bool filled = labels && c < labels->size() && (*labels)[c] && !(*labels)[c]->isEmpty();
        if (filled && !overwrite) {
            ++counts.filledSkipped;
            continue;
        }
        // Counted before the preview exit, so a preview reports how many cards a real run would
        // set.
        ++counts.eligible;
        if (preview)
            continue;
        if (!labels)
            labels.emplace();
        // Labels are matched to hashes by position. With three hashes, no labels and c = 2, the
        // list grows to three entries, the first two empty, before the third is set. A longer list
        // is not cut.
        if (labels->size() < hashes->size())
            labels->resize(hashes->size());
        (*labels)[c] = *entry->labels.constBegin();
        ++counts.applied;
        changed = true;
    }
    return changed;
}

} // namespace

QString run(Cards cards, const QStringList &manifests, const HashIndex &index, bool overwrite, bool preview,
            ToolProgress &progress)
{
    Counts counts;
    const QHash<QString, HashEntry> &entries = cards == Cards::player ? index.player : index.board;
    ManifestBatch::forEachReadable(manifests, progress, [&](const QString &path, ManifestDocument &document) {
        ++counts.scanned;
        DatasetManifest &manifest = document.manifest;
        bool changed = false;
        if (cards == Cards::board) {
            changed = fill(manifest.table.boardCardsHashes, manifest.table.boardCardsLabels, entries, overwrite, preview,
                           counts);
        } else {
            for (DatasetManifest::Player &player : manifest.players) {
                PlayerHypothesis &hypothesis = player.hypothesis;
                // `|=` still calls fill() for every player after one has changed; a
                // short-circuiting `||` would skip the rest.
                changed |= fill(hypothesis.cardsHashes, hypothesis.cardsLabels, entries, overwrite, preview, counts);
                // From the first player that took a label on, each player's list
                // is stored, one entry per hash even where none was filled.
                if (changed) {
                    // If the second of three players is the first to take a label, the first
                    // player's missing list stays missing, while a third with two hashes gets a
                    // list of two empty entries.
                    const std::size_t hashes = hypothesis.cardsHashes ? hypothesis.cardsHashes->size() : 0;
                    if (!hypothesis.cardsLabels)
                        hypothesis.cardsLabels.emplace(hashes);
                }
            }
        }
        // A preview leaves `changed` false, as fill() never sets a label then. `updated` goes up
        // only when the write succeeds.
        if (!preview && changed && document.write(path))
            ++counts.updated;
    });
    if (preview)
        return QStringLiteral("Preview: scanned=%1, eligible=%2, conflicts=%3, invalid=%4, filledSkipped=%5")
            .arg(counts.scanned)
            .arg(counts.eligible)
            .arg(counts.conflicts)
            .arg(counts.invalid)
            .arg(counts.filledSkipped);
    return QStringLiteral("Done: scanned=%1, applied=%2, updated files=%3, conflicts=%4, invalid=%5, filledSkipped=%6")
        .arg(counts.scanned)
        .arg(counts.applied)
        .arg(counts.updated)
        .arg(counts.conflicts)
        .arg(counts.invalid)
        .arg(counts.filledSkipped);
}

} // namespace quorvel::LabelsByHashFill
