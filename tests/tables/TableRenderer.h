#pragma once

#include "tables/TableScene.h"

#include <QImage>

namespace quorvel::tables {

// Draws poker tables of the kinds clients show, for measuring recognition on
// frames whose every text is known: light and dark name plates (now and then one
// highlighted), several felt colours, bets as light text with chips on the felt
// above, below or beside a plate, hole cards (backs, the hero's face up), a
// dealer button, empty seats as bare plates, a pot over 0–5 board cards and a
// blinds line with antes or a currency; sans, serif, mono, condensed and bold
// faces from 12 to 20 px per 720 lines; frames from 1280 × 720 to 2560 × 1440;
// names with "_" and digits; amounts with "," or "." for thousands and decimals.
// Needs a QGuiApplication and the fonts tools/install-deps installs (DejaVu,
// Liberation, Open Sans, Roboto).
class TableRenderer {
public:
    // The scene of table number `seed`: its contents, looks, region layout and
    // the board model's answer. Pure: the same seed gives the same scene.
    static TableScene makeScene(quint64 seed);

    static QImage render(const TableScene &scene);

    // The font families the scenes use, for a check that they are installed.
    static QStringList fontFamilies();
};

} // namespace quorvel::tables
