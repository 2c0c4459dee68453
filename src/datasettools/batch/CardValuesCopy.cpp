/*
 * Copies one player's card labels, matched by position, to the player with the same index in each
 * manifest. playerCardLabels() collects the normalised source labels, and run() applies them to
 * each readable manifest through applyCardLabels(). A manifest is written only when at least one
 * slot was filled, and a preview does the same work in memory without writing.
 */
#include "datasettools/batch/CardValuesCopy.h"

#include "annotator/cards/CardArrays.h"
#include "annotator/cards/CardLabels.h"
#include "datasettools/batch/ManifestBatch.h"

#include <algorithm>

namespace quorvel::CardValuesCopy {

namespace {

// Players are matched by their stored index, not by their place in the list; the first match wins.
DatasetManifest::Player *playerWithIndex(std::vector<DatasetManifest::Player> &players, qint64 index)
{
    const auto it = std::find_if(players.begin(), players.end(),
                                 [index](const DatasetManifest::Player &p) { return p.index == index; });
    return it == players.end() ? nullptr : &*it;
}

} // namespace

QStringList playerCardLabels(const DatasetManifest &manifest, qint64 playerIndex)
{
    const auto it = std::find_if(manifest.players.begin(), manifest.players.end(),
                                 [playerIndex](const DatasetManifest::Player &p) { return p.index == playerIndex; });
    if (it == manifest.players.end())
        return {};
    const PlayerHypothesis &hypothesis = it->hypothesis;
    QStringList labels;
    // Without a label list, each box still gives one empty label, so positions keep matching the
    // cards.
    if (!hypothesis.cardsLabels) {
        for (std::size_t i = 0; i < hypothesis.cardsRects.size(); ++i)
            labels << QString();
        return labels;
    }
    for (const std::optional<QString> &label : *hypothesis.cardsLabels)
        labels << normalizeCardLabel(label.value_or(QString()));
    return labels;
}

bool hasValidLabel(const QStringList &labels)
{
    return std::any_of(labels.begin(), labels.end(), [](const QString &label) { return isValidCardLabel(label); });
}

int applyCardLabels(const QStringList &labels, DatasetManifest::Player &player, bool overwrite)
{
    PlayerHypothesis &hypothesis = player.hypothesis;
    if (hypothesis.cardsRects.empty())
        return 0;
    // Comes before any slot is touched: the loop indexes the label list by box position and relies
    // on it being there and as long as the boxes.
    CardArrays::align(hypothesis);
    int written = 0;
    // Surplus on either side is ignored: two source labels and three boxes fill at most the first
    // two slots.
    const std::size_t count = std::min(hypothesis.cardsRects.size(), std::size_t(labels.size()));
    for (std::size_t k = 0; k < count; ++k) {
        const QString &source = labels[qsizetype(k)];
        if (source.isEmpty() || !isValidCardLabel(source))
            continue;
        std::optional<QString> &slot = (*hypothesis.cardsLabels)[k];
        // A slot whose text normalises to nothing counts as empty and is filled even without
        // `overwrite`.
        if (!normalizeCardLabel(slot.value_or(QString())).isEmpty() && !overwrite)
            continue;
        // With `overwrite`, a slot that already holds the same label is written and counted as
        // well.
        slot = source;
        ++written;
    }
    return written;
}

QString run(const QStringList &manifests, const QStringList &labels, qint64 playerIndex, bool overwrite, bool preview,
            ToolProgress &progress)
{
    int updated = 0, copied = 0, noCards = 0, noPlayer = 0;
    ManifestBatch::forEachReadable(manifests, progress, [&](const QString &path, ManifestDocument &document) {
        DatasetManifest::Player *player = playerWithIndex(document.manifest.players, playerIndex);
        if (!player) {
            ++noPlayer;
            return;
        }
        if (player->hypothesis.cardsRects.empty()) {
            ++noCards;
            return;
        }
        // Applied during a preview too, to the document in memory, which is how the preview
        // arrives at its label count.
        const int written = applyCardLabels(labels, *player, overwrite);
        if (written == 0)
            return; // nothing to write: the file stays as it is
        copied += written;
        if (!preview && document.write(path))
            ++updated;
    });
    // The total is the full list, including manifests that could not be read, so the numbers need
    // not add up to it. In a preview the updated count stays 0 while the copied labels are still
    // counted.
    return QStringLiteral("Values: updated %1/%2, labels copied %3, skipped noCards=%4, noPlayer=%5")
        .arg(updated)
        .arg(manifests.size())
        .arg(copied)
        .arg(noCards)
        .arg(noPlayer);
}

} // namespace quorvel::CardValuesCopy
