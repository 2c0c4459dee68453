/*
 * Builds one JSON object from the settings that shape the recognition engine. Regions and
 * thresholds are nested objects, hashes appear only when set, and slotToJson writes each of the
 * three card model slots.
 */
#include "session/EngineConfigSnapshot.h"

namespace quorvel {

namespace {

Json::Value slotToJson(const EngineConfigSnapshot::ModelSlot &slot)
{
    Json::Value out = Json::Value::object();
    out["present"] = slot.present;
    // A loaded model without a known file gives {"present": true} and no path key.
    Json::putOptional(out, "path", slot.path);
    return out;
}

} // namespace

Json::Value EngineConfigSnapshot::toJson() const
{
    Json::Value out = Json::Value::object();
    Json::put(out, "roi", [&] { return roi.toJson(); });
    Json::putOptional(out, "playerModelHash", playerModelHash);
    Json::putOptional(out, "boardModelHash", boardModelHash);
    Json::putOptional(out, "classifierModelHash", classifierModelHash);
    // A single threshold that is not finite makes the whole conversion throw, so no partial
    // snapshot is returned.
    Json::put(out, "thresholds", [&] {
        Json::Value t = Json::Value::object();
        Json::put(t, "iou", [&] { return Json::number(thresholds.iou); });
        Json::put(t, "center", [&] { return Json::number(thresholds.center); });
        Json::put(t, "detP", [&] { return Json::number(thresholds.detP); });
        Json::put(t, "detB", [&] { return Json::number(thresholds.detB); });
        Json::put(t, "detPot", [&] { return Json::number(thresholds.detPot); });
        Json::put(t, "textZone", [&] { return Json::number(thresholds.textZone); });
        Json::put(t, "cls", [&] { return Json::number(thresholds.cls); });
        Json::put(t, "clsBack", [&] { return Json::number(thresholds.clsBack); });
        return t;
    });
    // Unlike the hashes, these keys are written for an empty slot too, with present false.
    out["playerModel"] = slotToJson(playerModel);
    out["boardModel"] = slotToJson(boardModel);
    out["classifierModel"] = slotToJson(classifierModel);
    return out;
}

} // namespace quorvel
