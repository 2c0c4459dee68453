/*
 * Writes a profile as a JSON object and reads one back, returning text that does not parse as an
 * error rather than a half-filled profile.
 */
#include "account/UserProfile.h"

#include "common/Json.h"

namespace quorvel {

QByteArray UserProfile::toJson() const
{
    // Ordered, so the keys come out in the record's field order.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    object["id"] = id.toStdString();
    object["email"] = email.toStdString();
    // An absent name leaves the key out, while a name set to "" is still written, so the two stay
    // distinct after a round trip.
    if (displayName)
        object["displayName"] = displayName->toStdString();
    return QByteArray::fromStdString(object.dump());
}

Expected<UserProfile> UserProfile::fromJson(const QByteArray &json)
{
    Expected<Json::Value> document = Json::parse(json);
    if (!document)
        return makeError(document.error());
    return Json::attempt([&] {
        UserProfile profile;
        profile.id = Json::field(*document, "id", Json::readString);
        profile.email = Json::field(*document, "email", Json::readString);
        profile.displayName = Json::optionalField(*document, "displayName", Json::readString);
        return profile;
    });
}

} // namespace quorvel
