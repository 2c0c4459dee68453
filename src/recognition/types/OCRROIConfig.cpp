/*
 * Builds the default region layout and moves layouts to and from JSON. The key spellings are
 * shared by toJson, fromJson and nonFiniteRectangle, so a rectangle that is added or renamed has
 * to change in all three. Decoding limits how many player areas there are but makes no finiteness
 * test of its own here; that is the separate call to nonFiniteRectangle.
 */
#include "recognition/types/OCRROIConfig.h"

#include <string>

namespace quorvel {

// Stacks the seats in one column: each step of 0.08 leaves a gap of 0.01 under a height of 0.07. k
// counts from 0, so the seat 4 named below is k = 3. k is not checked: k = 8 ends at 0.81, while k
// = 11 would start at 0.98 and reach past the bottom edge.
Rect OCRROIConfig::defaultSeatArea(int k)
{
    // Computed, not written as literals: seat 4 is 0.33999999999999997, and stored
    // layouts compare bit for bit with these values.
    return Rect{0.1, 0.1 + 0.08 * double(k), 0.3, 0.07};
}

OCRROIConfig OCRROIConfig::makeDefault()
{
    OCRROIConfig config;
    config.tableROI = Rect{0.2, 0.25, 0.6, 0.5};
    config.boardArea = Rect{0.35, 0.45, 0.3, 0.18};
    config.blindsROI = Rect{0.05, 0.02, 0.18, 0.05};
    for (int k = 0; k < kMaxPlayerSlots; ++k)
        config.playerSlots.push_back(PlayerSlotROI{defaultSeatArea(k)});
    config.heroNameROI = Rect{0.35, 0.8, 0.3, 0.06};
    config.heroStackROI = Rect{0.4, 0.86, 0.2, 0.06};
    config.heroBetROI = Rect{0.45, 0.75, 0.1, 0.05};
    return config;
}

// The checks run in a fixed order, so with several bad rectangles the earliest key is the one
// returned. An absent optional rectangle counts as finite. The pointer is to a string literal, so
// it stays valid after the config is gone.
std::optional<const char *> OCRROIConfig::nonFiniteRectangle() const
{
    if (tableROI && !tableROI->isFinite())
        return "tableROI";
    if (!boardArea.isFinite())
        return "boardArea";
    if (blindsROI && !blindsROI->isFinite())
        return "blindsROI";
    for (const PlayerSlotROI &slot : playerSlots)
        if (!slot.area.isFinite())
            return "playerSlots";
    if (!heroNameROI.isFinite())
        return "heroNameROI";
    if (!heroStackROI.isFinite())
        return "heroStackROI";
    if (!heroBetROI.isFinite())
        return "heroBetROI";
    return std::nullopt;
}

Json::Value OCRROIConfig::toJson() const
{
    Json::Value object = Json::Value::object();
    // An absent rectangle leaves its key out of the object; no null is written for it.
    if (tableROI)
        Json::put(object, "tableROI", [&] { return tableROI->toJson(); });
    Json::put(object, "boardArea", [&] { return boardArea.toJson(); });
    if (blindsROI)
        Json::put(object, "blindsROI", [&] { return blindsROI->toJson(); });
    Json::put(object, "playerSlots", [&] {
        return Json::array(playerSlots, [](const PlayerSlotROI &slot) { return slot.toJson(); });
    });
    Json::put(object, "heroNameROI", [&] { return heroNameROI.toJson(); });
    Json::put(object, "heroStackROI", [&] { return heroStackROI.toJson(); });
    Json::put(object, "heroBetROI", [&] { return heroBetROI.toJson(); });
    return object;
}

OCRROIConfig OCRROIConfig::fromJson(const Json::Value &value)
{
    OCRROIConfig config;
    config.tableROI = Json::optionalField(value, "tableROI", Rect::fromJson);
    config.boardArea = Json::field(value, "boardArea", Rect::fromJson);
    config.blindsROI = Json::optionalField(value, "blindsROI", Rect::fromJson);
    // Nine areas pass and ten throw "more than 9 player areas (10)". A value that is not an array
    // skips the count and goes on to Json::list.
    config.playerSlots = Json::field(value, "playerSlots", [](const Json::Value &array) {
        // Counted before any is read: decoding thousands is the stall to avoid.
        if (array.is_array() && array.size() > size_t(kMaxPlayerSlots))
            throw JsonError("more than " + std::to_string(kMaxPlayerSlots) + " player areas ("
                            + std::to_string(array.size()) + ")");
        return Json::list(array, PlayerSlotROI::fromJson);
    });
    config.heroNameROI = Json::field(value, "heroNameROI", Rect::fromJson);
    config.heroStackROI = Json::field(value, "heroStackROI", Rect::fromJson);
    config.heroBetROI = Json::field(value, "heroBetROI", Rect::fromJson);
    return config;
}

} // namespace quorvel
