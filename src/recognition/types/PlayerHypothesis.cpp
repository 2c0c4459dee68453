/*
 * Compares seat readings and converts them to and from JSON, using list helpers that the
 * manifest's table shares. Absence carries meaning throughout: a missing text, index or per-card
 * list is left distinct from an empty or zero one, both in the comparison and in the JSON.
 */
#include "recognition/types/PlayerHypothesis.h"

#include "recognition/types/OCRToken.h"

namespace quorvel {

namespace ManifestLists {

Json::Value rects(const std::vector<Rect> &rects)
{
    return Json::array(rects, [](const Rect &rect) { return rect.toJson(); });
}

// The limit and the name "card boxes" go to Json::list, so this bound applies to the board's boxes
// as well as to a seat's.
std::vector<Rect> rectsFromJson(const Json::Value &array)
{
    return Json::list(array, kMaxCardBoxes, "card boxes", Rect::fromJson);
}

OptionalStrings cardEntriesFromJson(const Json::Value &array)
{
    return Json::readOptionalStrings(array, kMaxCardBoxes, "card entries");
}

// Tests presence, not size: an empty list still writes its key, and only an absent one leaves it
// out.
void putOptionalStrings(Json::Value &object, const char *key, const std::optional<OptionalStrings> &list)
{
    if (list)
        object[key] = Json::optionalStrings(*list);
}

// Past the first test both texts are present or both are absent, so looking at a alone is enough
// before dereferencing the two.
bool equalOptionalText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || canonicallyEqual(*a, *b);
}

// The size test must come before the loop, which indexes b by the length of a. {"x", null} differs
// from {"x"} by size, and from {"x", ""} at index 1, where absent meets empty.
bool equalOptionalStrings(const std::optional<OptionalStrings> &a, const std::optional<OptionalStrings> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    if (a->size() != b->size())
        return false;
    for (std::size_t i = 0; i < a->size(); ++i)
        if (!equalOptionalText((*a)[i], (*b)[i]))
            return false;
    return true;
}

} // namespace ManifestLists

// Written out by hand because a defaulted comparison would compare QStrings code unit by code unit
// and tell canonically equal texts apart. A new field therefore has to be added here as well as to
// the JSON methods.
bool operator==(const PlayerHypothesis &a, const PlayerHypothesis &b)
{
    using namespace ManifestLists;
    return equalOptionalText(a.name, b.name) && equalOptionalText(a.stack, b.stack)
        && equalOptionalText(a.bet, b.bet) && a.nameTokenIndex == b.nameTokenIndex
        && a.stackTokenIndex == b.stackTokenIndex && a.betTokenIndex == b.betTokenIndex
        && a.cardsRects == b.cardsRects && equalOptionalStrings(a.cardsLabels, b.cardsLabels)
        && equalOptionalStrings(a.cardsCrops, b.cardsCrops) && equalOptionalStrings(a.cardsHashes, b.cardsHashes)
        && equalOptionalStrings(a.cardsSuggested, b.cardsSuggested);
}

Json::Value PlayerHypothesis::toJson() const
{
    using namespace ManifestLists;
    Json::Value object = Json::Value::object();
    Json::putOptional(object, "name", name);
    Json::putOptional(object, "stack", stack);
    Json::putOptional(object, "bet", bet);
    // Tests whether the index is present, not its value, so token position 0 is written too.
    if (nameTokenIndex)
        object["nameTokenIndex"] = *nameTokenIndex;
    if (stackTokenIndex)
        object["stackTokenIndex"] = *stackTokenIndex;
    if (betTokenIndex)
        object["betTokenIndex"] = *betTokenIndex;
    Json::put(object, "cardsRects", [&] { return rects(cardsRects); });
    putOptionalStrings(object, "cardsLabels", cardsLabels);
    putOptionalStrings(object, "cardsCrops", cardsCrops);
    putOptionalStrings(object, "cardsHashes", cardsHashes);
    putOptionalStrings(object, "cardsSuggested", cardsSuggested);
    return object;
}

PlayerHypothesis PlayerHypothesis::fromJson(const Json::Value &value)
{
    using namespace ManifestLists;
    PlayerHypothesis h;
    h.name = Json::optionalField(value, "name", Json::readString);
    h.stack = Json::optionalField(value, "stack", Json::readString);
    h.bet = Json::optionalField(value, "bet", Json::readString);
    h.nameTokenIndex = Json::optionalField(value, "nameTokenIndex", Json::readInteger);
    h.stackTokenIndex = Json::optionalField(value, "stackTokenIndex", Json::readInteger);
    h.betTokenIndex = Json::optionalField(value, "betTokenIndex", Json::readInteger);
    // The boxes are required and the four lists below are optional. Each is bounded on its own;
    // their lengths are not compared with the number of boxes here.
    h.cardsRects = Json::field(value, "cardsRects", rectsFromJson);
    h.cardsLabels = Json::optionalField(value, "cardsLabels", cardEntriesFromJson);
    h.cardsCrops = Json::optionalField(value, "cardsCrops", cardEntriesFromJson);
    h.cardsHashes = Json::optionalField(value, "cardsHashes", cardEntriesFromJson);
    h.cardsSuggested = Json::optionalField(value, "cardsSuggested", cardEntriesFromJson);
    return h;
}

} // namespace quorvel
