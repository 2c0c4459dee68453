#pragma once

#include "tables/TableScene.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel::tables {

// The cards a rendered table shows, each with the box it was drawn in (frame
// pixels): what a user marks and names when labelling a snapshot of it.
struct CardTruth {
    struct Card {
        QRectF box;
        QString label; // card notation, or "back" for a card seen from behind
    };
    std::vector<std::vector<Card>> seats; // one list per seat of the scene, left card first
    std::vector<Card> board;
    std::optional<QRectF> potBox; // the pot's text with a little room around it

    static CardTruth of(const TableScene &scene);

    // The scene's truth with each player's "cards" and the table's "board"
    // (labels, left to right) added.
    Json::Value truthJson(const TableScene &scene) const;
};

} // namespace quorvel::tables
