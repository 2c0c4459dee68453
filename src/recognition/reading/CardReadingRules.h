#pragma once

#include "recognition/cards/CardClassifierProtocol.h"
#include "recognition/reading/OCRCard.h"
#include "recognition/types/DetectedRect.h"

#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorvel {

// The decisions of reading a region's cards, apart from running the models: which
// detector boxes are cards and in what order, and what text a classification
// gives. Pure, so they are tested without models.
class CardReadingRules {
public:
    // The classifier learnt cuts shifted and grown by up to a tenth of the card,
    // so a card it reads whole also reads in a view this much wider each side.
    static constexpr double kBoardViewMargin = 0.05;

    // A box is a card box when it has no label or its lower-cased label starts
    // with "board" or "c" ("Card", "c1", "board_card"); text zones ("name",
    // "stack", "bet") and the "pot" box never are.
    static bool isCardBoxLabel(const std::optional<QString> &label);

    // The card boxes with confidence ≥ minConfidence, left to right by their left
    // edge (equal edges keep the detector's order), less each box that two or
    // more surer boxes kept overlap, together by half its area or more; of more than
    // maxCount, the maxCount surest (the leftmost of equally sure ones).
    static std::vector<DetectedRect> selectCardBoxes(const std::vector<DetectedRect> &detections, int maxCount,
                                                     float minConfidence);

    // Of more card boxes (left to right) than a region holds cards, with what
    // each read as, the indices of the maxCount to keep, left to right: a box
    // read as nothing lies off its card (the same card boxed again, shifted)
    // or over none, so the boxes read as cards come first, the surest first,
    // then the surest of the rest; a box read as the face of a surer box (the
    // same card boxed again) comes last.
    static std::vector<std::size_t> namedBoxesFirst(const std::vector<DetectedRect> &boxes,
                                                    const std::vector<OCRCard> &cards, int maxCount);

    // The places between two boxes of a row of cards (left to right, as
    // selectCardBoxes gives them) where cards the detector missed lie, so that
    // the row holds at most maxCount. Cards lie at one pitch, a card's width
    // (the row's median box width) or a little more, so between two boxes whose
    // left edges lie k card widths apart or more (k whole) lie k - 1 cards,
    // spread evenly; each place is a median-wide box at its neighbours' mean
    // height.
    static std::vector<Rect> gapsInRow(const std::vector<DetectedRect> &row, int maxCount);

    // A board box drawn out on every side by kBoardViewMargin of its width and
    // height: on decks the detector never saw, its box may stop short of the
    // card's index, which this view keeps inside the classifier's cut.
    static Rect widerBoardView(const Rect &box);

    // Whether a board box, read as `text`, is no card: the board is dealt face
    // up, so a back there is felt or a box astride cards; and a box read as
    // nothing that the boxes of cards read (readBoxes) cover by half its area
    // or more boxes those cards again, higher up or astride two.
    static bool isNoBoardCard(QStringView text, const Rect &box, const std::vector<Rect> &readBoxes);

    // A seat's cards as read from its card boxes, with a lone back given its
    // partner: cards face down come in pairs, and a detector often gives two
    // backs, overlapped or side by side, one box (their patterns run into each
    // other). So one box read as "back" stands for two backs when the detector
    // is as sure of that box as a card's reading must be (sureConfidence). Less
    // sure, it stands for none: the detector also boxes an empty seat's patch of
    // felt or plate now and then, less surely, and the classifier, which knows
    // no "not a card", names such a patch a back. Other readings stay as they
    // are.
    static std::vector<OCRCard> withBacksPaired(std::vector<OCRCard> cards, const std::vector<DetectedRect> &cardBoxes,
                                                float sureConfidence);

    // A seat's card boxes and what each read as (one each), less the boxes the
    // detector is less sure of than sureConfidence, for a seat where no name or
    // stack is read: an empty seat's bare plate or felt is boxed now and then,
    // less surely, and read as a back or as nothing, while a player's face-down
    // cards, boxed as unsurely, lie beside the player's name and stack. When
    // the two counts differ nothing is left out.
    static void leaveUnsureBoxesOfAnEmptySeat(std::vector<DetectedRect> &cardBoxes, std::vector<OCRCard> &cards,
                                              float sureConfidence);

    // The text a card reads as, given what the classifier said:
    //   no label                                         → ""
    //   "back" in any case, confidence ≥ clsBackMinConf → "back"
    //   confidence ≥ clsMinConf                          → the label as the classifier gives it
    //   otherwise                                        → ""
    // A label that is no card notation in any letter case (such as "10h") counts
    // as unread, so a misread name never reaches the advice; "ah" and "BACK" are
    // cards and keep the classifier's letter case.
    static QString cardText(const CardClassification &classification, float clsMinConf, float clsBackMinConf);

    // A label in the letter case of card notation: the rank (first character)
    // upper case, the suit (last character) lower case, "back" in any case as
    // "back" ("ah" → "Ah", "kC" → "Kc", "BACK" → "back"). Other texts change the
    // same way and stay what they are ("10h", "x").
    static QString normalisedLabel(QStringView label);

    // The normalised label when it is card notation ("Ah", "Td" or "back"),
    // else absent ("10h", "A", "").
    static std::optional<QString> cardNotation(QStringView label);
};

} // namespace quorvel
