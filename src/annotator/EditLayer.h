#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <optional>

namespace quorvel {

// The three edit layers of the Annotator, in picker order; a layer is known by
// its title.
enum class EditLayer { tokens, cards, board };

namespace EditLayers {

inline constexpr std::array<EditLayer, 3> allCases{EditLayer::tokens, EditLayer::cards, EditLayer::board};

// "Tokens", "Player Cards", "Board Cards".
QString title(EditLayer layer);
// The layer with exactly this title (case and spacing as shown), else none.
std::optional<EditLayer> fromTitle(QStringView title);

} // namespace EditLayers

} // namespace quorvel
