/*
 * Wraps a seat's rectangle in an object under the key "area", which must be present on reading.
 */
#include "recognition/types/PlayerSlotROI.h"

namespace quorvel {

Json::Value PlayerSlotROI::toJson() const
{
    Json::Value object = Json::Value::object();
    Json::put(object, "area", [&] { return area.toJson(); });
    return object;
}

PlayerSlotROI PlayerSlotROI::fromJson(const Json::Value &value)
{
    return PlayerSlotROI{Json::field(value, "area", Rect::fromJson)};
}

} // namespace quorvel
