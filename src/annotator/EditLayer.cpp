/*
 * Translates edit layers to their titles and back, with the texts written in title() alone.
 */
#include "annotator/EditLayer.h"

namespace quorvel::EditLayers {

QString title(EditLayer layer)
{
    switch (layer) {
    case EditLayer::tokens: return QStringLiteral("Tokens");
    case EditLayer::cards: return QStringLiteral("Player Cards");
    case EditLayer::board: return QStringLiteral("Board Cards");
    }
    // Reached only by a value outside the enum; without a default case, compilers can warn about
    // an unhandled layer.
    return QString();
}

std::optional<EditLayer> fromTitle(QStringView text)
{
    // Comparing against title() keeps both directions in step when a text changes.
    for (EditLayer layer : allCases) {
        if (text == title(layer))
            return layer;
    }
    return std::nullopt;
}

} // namespace quorvel::EditLayers
