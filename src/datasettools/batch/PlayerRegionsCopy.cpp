/*
 * Applies one player's regions to the player with the same index in each readable manifest. The
 * source boxes are looked up once; then, per manifest, TokenMatcher finds the name, stack and bet
 * again among the target's own tokens, and the card boxes are taken over directly. Counts gathered
 * on the way become the status text.
 */
#include "datasettools/batch/PlayerRegionsCopy.h"

#include "annotator/VisualizerViewModel.h"
#include "datasettools/batch/ManifestBatch.h"
#include "datasettools/batch/TokenMatcher.h"

namespace quorvel::PlayerRegionsCopy {

QString run(const QStringList &manifests, const DatasetManifest::Player &source, const Options &options, bool preview,
            ToolProgress &progress)
{
    using Field = VisualizerViewModel::TokenField;
    // A field without a box in the source stays empty here; TokenMatcher::match then returns false
    // for it, so it adds nothing to its count.
    const std::optional<Rect> nameBox = VisualizerViewModel::tokenRect(source, Field::name);
    const std::optional<Rect> stackBox = VisualizerViewModel::tokenRect(source, Field::stack);
    const std::optional<Rect> betBox = VisualizerViewModel::tokenRect(source, Field::bet);

    int candidates = 0, name = 0, stack = 0, bet = 0, cards = 0, updated = 0;
    ManifestBatch::forEachReadable(manifests, progress, [&](const QString &path, ManifestDocument &document) {
        std::vector<DatasetManifest::Player> &players = document.manifest.players;
        const auto target = std::find_if(players.begin(), players.end(),
                                         [&](const DatasetManifest::Player &p) { return p.index == source.index; });
        if (target == players.end())
            return; // neither counted nor rewritten
        ++candidates;
        if (options.copyTokens) {
            // match() returns a bool, so each call adds 1 or 0. It edits the document in a preview
            // too, which gives a preview the same counts as a real run; the edited copy is dropped
            // unless it is written below.
            name += TokenMatcher::match(nameBox, *target, TokenMatcher::Field::name, options.iouThreshold,
                                        options.centerMaxDist);
            stack += TokenMatcher::match(stackBox, *target, TokenMatcher::Field::stack, options.iouThreshold,
                                         options.centerMaxDist);
            bet += TokenMatcher::match(betBox, *target, TokenMatcher::Field::bet, options.iouThreshold,
                                       options.centerMaxDist);
        }
        if (options.copyCards) {
            // No matching is involved, so with copyCards on `cards` equals `candidates`.
            target->hypothesis.cardsRects = source.hypothesis.cardsRects;
            ++cards;
        }
        // Every candidate is written, even one where no token matched, so `updated` falls short of
        // `candidates` only by failed writes.
        if (!preview && document.write(path))
            ++updated;
    });
    const QString counts = QStringLiteral("name=%1, stack=%2, bet=%3, cards=%4").arg(name).arg(stack).arg(bet).arg(cards);
    if (preview)
        return QStringLiteral("Preview: candidates scanned=%1; ").arg(candidates) + counts;
    return QStringLiteral("Done: updated=%1/%2; ").arg(updated).arg(candidates) + counts;
}

} // namespace quorvel::PlayerRegionsCopy
