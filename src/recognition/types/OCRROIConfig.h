#pragma once

#include "recognition/types/PlayerSlotROI.h"

#include <optional>
#include <vector>

namespace quorvel {

// Where on a frame the parts of the table are, every rectangle normalised to the
// frame. Recognition reads boardArea, blindsROI and playerSlots; the table and hero
// rectangles are edited and stored only. Seat p of playerSlots is seat p + 1 in
// every numbered place, and seat index 0 is the hero.
struct OCRROIConfig {
    std::optional<Rect> tableROI;
    Rect boardArea;
    std::optional<Rect> blindsROI;
    std::vector<PlayerSlotROI> playerSlots;
    Rect heroNameROI;
    Rect heroStackROI;
    Rect heroBetROI;

    // A table seats at most nine; a layout with more player areas does not decode
    // (a crafted file with thousands of them would stall every view of it).
    static constexpr int kMaxPlayerSlots = 9;
    // A region file or preset is a few kilobytes; one past this is not one.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    static OCRROIConfig makeDefault();
    // The area a seat at list position k gets by default, here and when the
    // players count is raised.
    static Rect defaultSeatArea(int k);

    Json::Value toJson() const;
    // Throws JsonError for a layout with more than kMaxPlayerSlots player areas.
    static OCRROIConfig fromJson(const Json::Value &value);
    // The key of the first rectangle holding a number that is not finite
    // ("boardArea", "playerSlots", …); none when every number is finite. JSON
    // cannot spell NaN, but an overflowing literal such as 1e999 reads as infinity.
    std::optional<const char *> nonFiniteRectangle() const;

    friend bool operator==(const OCRROIConfig &, const OCRROIConfig &) = default;
};

} // namespace quorvel
