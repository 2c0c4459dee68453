#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel {

// Which model's datasets the Combiner merges.
enum class CombinerTarget { boardDetector, playerZones, cardClassifier };

namespace CombinerTargets {

// "Board Cards Detector", "Player Zones Detector", "Card Classifier".
QString title(CombinerTarget target);
// The target whose title is exactly `text`.
std::optional<CombinerTarget> fromTitle(const QString &text);
QList<CombinerTarget> all();
// "board_cards.json" or "player_zones.json"; empty for the classifier.
QString annotationsFileName(CombinerTarget target);

} // namespace CombinerTargets

} // namespace quorvel
