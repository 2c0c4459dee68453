#pragma once

#include "recognition/types/DetectedRect.h"
#include "recognition/types/OCRToken.h"
#include "recognition/types/PlayerHypothesis.h"

#include <QSizeF>
#include <QStringView>

#include <optional>
#include <vector>

namespace quorvel {

// Reads one seat's name, stack and bet out of the text lines of its area, by the
// vertical band each kind of text sits in, and lets the player-areas model's
// text zones override that choice. Every rectangle is normalised to the seat's
// area (top-left origin). Pure: the rectangle detection and the zone detection
// that feed it run elsewhere.
//
// Limits that the rules state as decimal numbers (band edges, thresholds) are
// compared with an allowance of 1e-9, so a value that is written as exactly the
// limit counts as at the limit despite binary rounding.
class PlayerAreaParser {
public:
    enum class TokenClass { numeric, lettered, neither };

    // numeric: an amount as AmountParser reads it ("1,060.90", "$200", "12,5");
    // lettered: holds a Latin letter or a Cyrillic one from А to я; else neither.
    static TokenClass classify(const QString &text);

    // The name, stack and bet chosen from the tokens (in reading order) with the
    // positions of their tokens; cardsRects is the detected rectangles when there
    // are any (left to right, as detected), else defaultCardRects().
    static PlayerHypothesis parseTokens(const std::vector<OCRToken> &tokens, const std::vector<Rect> &detectedRects);

    // Where a seat's two hole cards lie when no rectangle is detected.
    static std::vector<Rect> defaultCardRects();

    // The last zone labelled `lowerCaseLabel` (in any case); absent when none is.
    static std::optional<Rect> lastZone(const std::vector<DetectedRect> &zones, QStringView lowerCaseLabel);

    // Zones labelled "name", "stack" or "bet" (any case; the last zone of each
    // label counts, see lastZone) make the token that matches them that field. The caller has
    // already dropped zones below its confidence threshold.
    static void applyZoneDetections(const std::vector<DetectedRect> &zones, const std::vector<OCRToken> &tokens,
                                    PlayerHypothesis &hypothesis, double iouThreshold, double centerMaxDist);

    // Where the player-areas model boxes the seat's stack, a bet of a
    // character or two that none of its zones labels "bet" (any case) is some
    // mark read off a picture, an avatar's figure, a card's pips or a chip's
    // stripe: a model that boxes amounts boxes a seat's bet, and a short one
    // most surely. Such a bet is dropped, with its token. A model that boxes
    // no amount of the seat (none at all, or one that knows cards and names
    // only) tells nothing of its bet.
    static void dropShortBetBoxedNowhere(const std::vector<DetectedRect> &zones, PlayerHypothesis &hypothesis);

    // The zones that may override the bands: a "name", "stack" or "bet" zone
    // (any case) is kept only when the token it matches could be that field,
    // lettered and no action label for a name, an amount as read for a stack or
    // a bet; every other zone is kept as it is.
    static std::vector<DetectedRect> zonesFittingTheirTokens(const std::vector<DetectedRect> &zones,
                                                             const std::vector<OCRToken> &tokens,
                                                             double iouThreshold, double centerMaxDist);

    // The token that best overlaps the zone (intersection over union ≥
    // iouThreshold), else the one whose centre is nearest the zone's (distance ≤
    // centerMaxDist); the earliest among equals; absent when none qualifies.
    static std::optional<qsizetype> matchTokenToZone(const std::optional<Rect> &zone,
                                                     const std::vector<OCRToken> &tokens, double iouThreshold,
                                                     double centerMaxDist);

    // Whether a box, normalised to an area `areaPixels` large, reaches within
    // 2 px of a side of it. A seat's own texts lie inside its area with room
    // round them: a text the area's side cuts is some of what lies beyond
    // (the pot's line, a neighbour's bet, stack or name), no field of the seat.
    static bool cutByTheArea(const Rect &box, const QSizeF &areaPixels);

    // Whether a text is a card's index: one or two characters standing on one
    // of the face-up cards (normalised to the area, as the text's box).
    static bool isCardIndex(const QString &text, const Rect &box, const std::vector<Rect> &cards);

    // 0 when the rectangles do not overlap with a positive area.
    static double intersectionOverUnion(const Rect &a, const Rect &b);

    // How a chosen amount is stored: as read, separators and all ("59,490.49"
    // stays so; turning "," into "." would show "59.490.49"); absent when empty.
    // Every use of its value goes through the amount reader.
    static std::optional<QString> storedAmountText(const QString &text);
};

} // namespace quorvel
