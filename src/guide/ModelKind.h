#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace quorvel::guide {

// The kind of model the training pages talk about, in the order the model
// picker lists them.
enum class ModelKind { playerAreas, boardCards, cardClassifier };

// "Player Areas Detector", "Board Cards Detector", "Card Classifier".
QString displayText(ModelKind kind);
// The kind whose display text is exactly `text` (letter case included).
std::optional<ModelKind> modelKindFromText(const QString &text);
QList<ModelKind> allModelKinds();

} // namespace quorvel::guide
