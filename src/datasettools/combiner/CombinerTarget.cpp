/*
 * Maps each merge target to its title and its annotations file name. fromTitle() has no table of
 * its own: it compares the text with title() for each target in all(), so a new target must be
 * added to both to be found by its title.
 */
#include "datasettools/combiner/CombinerTarget.h"

namespace quorvel::CombinerTargets {

QString title(CombinerTarget target)
{
    switch (target) {
    case CombinerTarget::boardDetector:
        return QStringLiteral("Board Cards Detector");
    case CombinerTarget::playerZones:
        return QStringLiteral("Player Zones Detector");
    case CombinerTarget::cardClassifier:
        return QStringLiteral("Card Classifier");
    }
    // Reached only by a value outside the enum, since each case returns.
    return QString();
}

std::optional<CombinerTarget> fromTitle(const QString &text)
{
    for (CombinerTarget target : all()) {
        if (title(target) == text)
            return target;
    }
    return std::nullopt;
}

QList<CombinerTarget> all()
{
    return {CombinerTarget::boardDetector, CombinerTarget::playerZones, CombinerTarget::cardClassifier};
}

QString annotationsFileName(CombinerTarget target)
{
    switch (target) {
    case CombinerTarget::boardDetector:
        return QStringLiteral("board_cards.json");
    case CombinerTarget::playerZones:
        return QStringLiteral("player_zones.json");
    case CombinerTarget::cardClassifier:
        // The classifier gets an empty name, which CombinerViewModel::refusal takes as no
        // annotations file to look for.
        break;
    }
    return QString();
}

} // namespace quorvel::CombinerTargets
