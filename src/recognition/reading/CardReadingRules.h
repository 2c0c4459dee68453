#pragma once

#include "recognition/cards/CardClassifierProtocol.h"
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
    // A box is a card box when it has no label or its lower-cased label starts
    // with "board" or "c" ("Card", "c1", "board_card"); text zones ("name",
    // "stack", "bet") and the "pot" box never are.
    static bool isCardBoxLabel(const std::optional<QString> &label);

    // The card boxes with confidence ≥ minConfidence, left to right by their left
    // edge (equal edges keep the detector's order), at most maxCount of them.
    static std::vector<DetectedRect> selectCardBoxes(const std::vector<DetectedRect> &detections, int maxCount,
                                                     float minConfidence);

    // The text a card reads as, given what the classifier said:
    //   no label                                         → ""
    //   "back" in any case, confidence ≥ clsBackMinConf → "back"
    //   confidence ≥ clsMinConf                          → the label as the classifier gives it
    //   otherwise                                        → ""
    // A label that is not card notation (such as "10h", "ah" or "BACK") counts as
    // unread, so a misread name never reaches the advice.
    static QString cardText(const CardClassification &classification, float clsMinConf, float clsBackMinConf);

    // The label when it is card notation ("Ah", "Td" or "back"), else absent.
    static std::optional<QString> cardNotation(QStringView label);
};

} // namespace quorvel
