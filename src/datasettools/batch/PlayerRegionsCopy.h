#pragma once

#include "datasettools/ToolProgress.h"
#include "recognition/types/DatasetManifest.h"

#include <QStringList>

namespace quorvel {

// "Copy Player Regions": carries one player's set-up of the manifest being
// edited to the same player (the first with that `index`) in every manifest of
// the folder: the name, stack and bet, found again among that manifest's own
// tokens (TokenMatcher), and the card boxes, copied as they are.
namespace PlayerRegionsCopy {

struct Options {
    bool copyTokens = true;
    bool copyCards = true;
    double iouThreshold = 0.25;
    double centerMaxDist = 0.12;
};

// "Preview: candidates scanned=…; name=…, stack=…, bet=…, cards=…" or
// "Done: updated=…/…; name=…, stack=…, bet=…, cards=…".
QString run(const QStringList &manifests, const DatasetManifest::Player &source, const Options &options, bool preview,
            ToolProgress &progress);

} // namespace PlayerRegionsCopy

} // namespace quorvel
