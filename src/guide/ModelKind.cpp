/*
 * Turns model kinds into display texts and back. The reverse lookup compares displayText over
 * allModelKinds, so a kind missing from that list cannot be found by its text.
 */
#include "guide/ModelKind.h"

namespace quorvel::guide {

QString displayText(ModelKind kind)
{
    switch (kind) {
    case ModelKind::playerAreas:
        return QStringLiteral("Player Areas Detector");
    case ModelKind::boardCards:
        return QStringLiteral("Board Cards Detector");
    case ModelKind::cardClassifier:
        return QStringLiteral("Card Classifier");
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return QString();
}

std::optional<ModelKind> modelKindFromText(const QString &text)
{
    for (ModelKind kind : allModelKinds()) {
        if (displayText(kind) == text)
            return kind;
    }
    return std::nullopt;
}

QList<ModelKind> allModelKinds()
{
    return {ModelKind::playerAreas, ModelKind::boardCards, ModelKind::cardClassifier};
}

} // namespace quorvel::guide
