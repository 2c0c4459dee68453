#pragma once

#include "recognition/types/DetectedRect.h"
#include "recognition/types/OCRToken.h"

#include <QStringView>

#include <optional>
#include <vector>

namespace quorvel {

// Finds the pot amount among the text lines read in the pot box: a number to the
// right of a "total pot" label, else of a "pot" label, else the widest number.
// Token boxes are normalised to the pot box. Pure; the detector and the text
// reading that feed it run elsewhere.
//
// Limits that the rules state as decimal numbers are compared with an allowance
// of 1e-9, so a value written as exactly the limit counts as at the limit.
class PotTextParser {
public:
    // The amount text with its spaces removed ("1 250" → "1250"); absent when no
    // number was read.
    static std::optional<QString> parsePotText(const std::vector<OCRToken> &tokens);

    // Of the numbers starting no more than 0.02 left of the label's right edge
    // with their centre within 0.12 of the label's line, the nearest one (the
    // earliest among equals).
    static std::optional<OCRToken> valueRightOfLabel(const OCRToken &label, const std::vector<OCRToken> &numbers);

    // Removes spaces, tabs, no-break (U+00A0) and narrow no-break (U+202F)
    // spaces; line breaks and everything else stay.
    static QString stripSpaces(QStringView text);

    // A digit followed by digits, white space, commas and points only.
    static bool isNumericToken(QStringView text);

    // A total label mentions "total pot", or both "total" and "pot" (any case);
    // a pot label mentions "pot" and is no total label ("Side pot", "Pots").
    static bool isTotalLabel(QStringView text);
    static bool isPotLabel(QStringView text);

    // The most confident detection labelled "pot" (any case) with confidence ≥
    // minConfidence; the detector's order decides among equals.
    static std::optional<DetectedRect> choosePotBox(const std::vector<DetectedRect> &detections, float minConfidence);

    // The part of the image the pot is read from: the detected box (normalised
    // to the image) widened by a tenth of its width each side, clipped to the
    // image; a box running over the image's left or right edge is read on to
    // the other edge.
    static Rect readingBox(const Rect &detected);
};

} // namespace quorvel
