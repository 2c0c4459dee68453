#pragma once

#include "tables/TableScene.h"

#include <QImage>
#include <QPainter>

#include <optional>
#include <vector>

namespace quorvel::tables {

// Draws poker tables of the kinds clients show, for measuring recognition on
// frames whose every text is known: light and dark name plates (now and then one
// highlighted), several felt colours, bets as light text with chips on the felt
// above, below or beside a plate, hole cards (backs, the hero's face up), a
// dealer button, empty seats as bare plates, a pot over 0–5 board cards and a
// blinds line with antes or a currency; sans, serif, mono, condensed and bold
// faces from 12 to 20 px per 720 lines; frames from 1280 × 720 to 2560 × 1440;
// names with "_" and digits; amounts with "," or "." for thousands and decimals.
// Seeds from widenedFirstSeed on add more faces, outlined and shadowed letters,
// olive on green, avatars beside plates, action labels over the cards, stacks
// printed above names, names of other shapes ("o_Oracle", "JJ4life"), "$",
// "€", "£" and "1.2K" amounts; seeds from
// reservedFirstSeed on draw faces, themes (translucent and shaded plates) and a
// layout (the stack in a pill under the name) that no other seed draws. Seeds
// from cardsFirstSeed on draw tables for card models (readable hole cards of
// several decks, backs, showdowns, a pot text in the board area), and seeds
// from cardsReservedFirstSeed the same with decks and fonts kept apart. Seeds
// from broadFirstSeed on draw the widened looks in the classic and widened
// faces and a further score of families, so that a reading rule is studied on
// more faces than it was first tuned on; seeds from platedFirstSeed on the
// broad set's faces on plates of other kinds, for tuning; seeds from
// boxedFirstSeed on the broad set's faces with stacks and bets in boxes that
// fit their texts closely, for tuning.
// Needs a QGuiApplication and the fonts tools/install-deps installs (fontFaces()):
// render() stops the program with a message naming a missing family and its
// package, because fontconfig would quietly draw another face and every
// reading measured on it would change.
class TableRenderer {
public:
    static constexpr quint64 widenedFirstSeed = 1'000'000;
    static constexpr quint64 reservedFirstSeed = 1'000'000'000;
    static constexpr quint64 cardsFirstSeed = 2'000'000'000;
    static constexpr quint64 cardsReservedFirstSeed = 3'000'000'000;
    static constexpr quint64 broadFirstSeed = 4'000'000'000;
    static constexpr quint64 platedFirstSeed = 5'000'000'000;
    static constexpr quint64 boxedFirstSeed = 6'000'000'000;
    static TableSet setOf(quint64 seed);
    static quint64 firstSeedOf(TableSet set);
    // "classic", "widened", "reserved", "cards", "cardsReserved", "broad", "plated", "boxed".
    static QString nameOf(TableSet set);
    static std::optional<TableSet> setNamed(QStringView name);

    // The scene of table number `seed`: its contents, looks, region layout and
    // the board model's answer. Pure: the same seed gives the same scene.
    static TableScene makeScene(quint64 seed);

    static QImage render(const TableScene &scene);

    // One card face ("Ah", "Td" …) of `deck` filling `card`, as render() draws
    // it; `scale` is the frame's height / 720.
    static void drawCard(QPainter &painter, const QRectF &card, const QString &label, const CardDeck &deck,
                         double scale);

    // A font family the scenes use and the Debian package that installs it.
    struct FontFace {
        QString family;
        QString package;
        TableSet set;  // the first set whose scenes draw it
        enum Kind { sans, serif, mono } kind;
    };
    static const std::vector<FontFace> &fontFaces();
    static QStringList fontFamilies();

    // Empty when every family of fontFaces() is among the installed ones
    // (QFontDatabase's by default); otherwise a message that names each missing
    // family and its package.
    static QString missingFonts();
    static QString missingFonts(const QStringList &installedFamilies);
};

} // namespace quorvel::tables
