#pragma once

#include "tables/TableScene.h"

#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel::tables {

// The boxes a user marks and the names they give when labelling a snapshot of
// a rendered table: each card's part in view (frame pixels) with its label, and
// the pot's text with a little room around it.
struct CardTruth {
    struct Card {
        QRectF box;
        QString label; // card notation, or "back" for a card seen from behind
    };
    std::vector<std::vector<Card>> seats; // one list per seat of the scene, left card first
    std::vector<Card> board;
    std::optional<QRectF> potBox;

    static CardTruth of(const TableScene &scene);
};

} // namespace quorvel::tables
