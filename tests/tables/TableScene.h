#pragma once

#include "common/Json.h"
#include "recognition/types/DetectedRect.h"
#include "recognition/types/OCRROIConfig.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <QString>

#include <optional>
#include <vector>

namespace quorvel::tables {

// Where a seat's bet is drawn relative to its name plate. "above" is the
// seat's top edge, beyond the hole cards.
enum class BetPlacement { above, below, left, right };

// Which set of looks a scene is drawn from (TableRenderer::setOf names the
// seeds of each).
//  - classic: the first looks, kept as they were so that a seed named anywhere
//    still draws the same table;
//  - widened: the classic looks and more faces, outlined and shadowed letters,
//    olive on green, avatars beside plates, action labels, stacks above names,
//    currency signs and "K"/"M" amounts: the tables reading rules are tuned on;
//  - reserved: faces, themes and layouts kept out of tuning, with the widened
//    set's effects, for measuring whether a rule holds beyond what it was
//    tuned on. Never study its misses.
//  - cards: tables for training card models: the widened set's looks with
//    hole cards large enough to read, decks of several faces and colours,
//    backs, showdowns, 0, 3, 4 or 5 board cards and a pot text in the board
//    area;
//  - cardsReserved: the same kind of tables with the reserved set's looks and
//    card fonts, suit shapes and deck colours the cards set never draws, for
//    measuring card models on decks they were not trained on.
//  - broad: the widened looks in more faces, for tuning;
//  - plated: the broad set's faces and looks on plates of other kinds (shaded
//    across, glossy, showing the felt through) and with the stack on a band or
//    a tab of another tone, for tuning; the reserved set's themes stay its own;
//  - boxed: the broad set's faces with the stack (and on some tables the bet)
//    in a box that fits its text closely, for tuning.
enum class TableSet { classic, widened, reserved, cards, cardsReserved, broad, plated, boxed };

// Where a card face puts its rank and suit: "corner" a rank over a small suit
// in the top-left corner; "centre" that and a big suit in the middle; "index" a
// large rank over a large suit, filling the card. Every face keeps rank and
// suit in the card's upper four fifths, the part a name plate never covers.
enum class CardFace { corner, centre, index };

// How a card back is patterned.
enum class CardBackPattern { crosshatch, stripes, plain, diamonds };

// How the cards of one table look (the cards and cardsReserved sets; the other
// sets draw their one classic face).
struct CardDeck {
    CardFace face = CardFace::corner;
    bool fourColour = false;
    QColor suitColours[4];     // spades, hearts, diamonds, clubs
    QString rankFamily;
    bool rankBold = true;
    QString suitFamily;        // a face with suit glyphs; empty: suits drawn as shapes
    bool tenAsT = false;       // the ten printed "T" rather than "10"
    bool mirroredIndex = false; // the corner index again, upside down, bottom right
    QColor faceColour;
    QColor border;
    double cornerRadius = 0.08; // of the card's width
    CardBackPattern backPattern = CardBackPattern::crosshatch;
    QColor backAccent;
};

// How plate and bet texts are drawn.
enum class TextEffect { plain, outlined, shadowed };

// How a seat's avatar is drawn: none, a small picture on the plate's left, or a
// round picture standing beside the plate.
enum class AvatarStyle { none, onPlate, beside };

// A box drawn close round a text: a few pixels of padding round its ink,
// square or slightly rounded corners, perhaps a thin border.
struct TextBox {
    QColor fill;
    std::optional<QColor> border;
    double across = 1, down = 1; // padding round the ink, in pixels
    double radius = 0;           // of the corners, in pixels
};

// How one seat looks and what it shows. Geometry is in frame pixels.
struct SeatScene {
    bool occupied = true;
    QString name;
    QString stack;
    std::optional<QString> bet;
    bool folded = false;       // no hole cards drawn
    bool faceUp = false;       // hole cards shown (the hero's; anyone's at a showdown)
    QString cards[2];          // the face-up cards, e.g. "Ah"
    // Each hole card as drawn (left card first), and the part of it left in
    // view: the left card loses what the right one covers, both what the name
    // plate covers, and everything off the frame. Empty when no cards are drawn
    // (a folded or empty seat).
    QRectF cardRects[2];
    QRectF cardBoxes[2];
    BetPlacement betPlacement = BetPlacement::above;
    QColor plate;
    QColor nameColour;
    QColor stackColour;
    bool avatar = false;       // a picture on the plate's left
    AvatarStyle avatarStyle = AvatarStyle::none; // avatar set means onPlate
    QRectF avatarBox;          // the picture beside the plate
    bool stackAboveName = false; // the plate's first line is the stack
    bool stackPill = false;    // the stack in a pill of its own under the name
    bool stackBand = false;    // the plate's lower part, under the stack, in another tone
    bool stackTab = false;     // the stack on a tab of another tone just under the name's plate
    QColor stackBox;           // the band's or tab's tone
    QRectF stackBoxed;         // the close box round the stack, when the table draws one
    QRectF betBoxed;           // the close box round the bet, likewise
    std::optional<QString> action; // "Fold", "All-In", … drawn over the cards
    QRectF actionBox;
    QRectF plateBox;
    QRectF cardsBox;
    QRectF betZone;            // where this seat's bets appear
    QRectF region;             // the seat's region as a user would frame it
};

// Everything a rendered table shows, how it is drawn, and the region layout that
// frames it. Made from a seed (TableRenderer::makeScene): the same seed gives the
// same scene on every machine.
struct TableScene {
    quint64 seed = 0;
    TableSet set = TableSet::classic;
    QSize size;
    QColor background;
    QColor felt;
    QColor rim;
    QString nameFamily, stackFamily, betFamily, potFamily;
    bool nameBold = false, stackBold = false, betBold = false, potBold = false;
    int namePixels = 14, stackPixels = 14, betPixels = 13, potPixels = 15, blindsPixels = 13;
    QColor betColour;
    QColor potColour;
    QColor cardBack;
    bool centredPlateText = true;
    TextEffect textEffect = TextEffect::plain;
    QColor effectColour;          // the outline or shadow of light letters (dark ones get a light one)
    bool translucentPlates = false;
    bool gradientPlates = false;
    double plateShare = 120.0 / 255; // how much of a translucent plate is its own colour
    bool sideShadedPlates = false;   // lighter at the left end, darker at the right
    bool glossyPlates = false;       // a lighter upper half, as of a light from above
    std::optional<TextBox> stackBoxes; // each stack in a box fitting it closely
    bool stackBoxesUnder = false;      // those boxes under the name's plate, the felt round them
    std::optional<TextBox> betBoxes;   // each bet in a box fitting it closely
    QString actionFamily;
    int actionPixels = 20;
    std::vector<SeatScene> seats; // seat 0 is the hero, at the bottom
    QString potLabel;             // "Pot: ", "Total pot: ", …
    std::optional<QString> pot;   // the amount as drawn, without a currency sign
    QString potCurrency;          // drawn before the amount
    QString boardCards[5];
    int boardCount = 0;
    QRectF boardCardBoxes[5];     // the first boardCount are drawn, fully in view
    std::optional<CardDeck> deck; // absent: the classic face
    QString blinds;               // the blinds text as drawn
    QColor blindsColour, blindsBackground;
    QRectF blindsBox;
    QRectF potBox;
    QRectF boardBox;
    std::optional<QRectF> dealerButton;

    OCRROIConfig layout;
    // What a board-cards model would report over layout.boardArea: the pot box
    // and the community cards, normalised to the board crop.
    std::vector<DetectedRect> boardDetections;

    // {"seed", "set", "size", "players": [{"name", "stack", "bet", "folded",
    // "cards": [{"card", "box", "rect"} …]} …], "pot", "potText", "potBox",
    // "board": [{"card", "box"} …], "blinds", "deck": {"face", "fourColour",
    // "rankFamily", "suitFamily"}}: absent texts are left out; an
    // empty seat is {}. A card is "Ah", "Td" … or "back"; "box" is the part in
    // view and "rect" the whole card, both [x, y, width, height] in frame pixels.
    // "cards" is empty for a seat without cards (folded).
    Json::Value truthJson() const;
};

} // namespace quorvel::tables
