/*
 * Turns a region preset into JSON bytes and back. The value-level pair, toJson and fromJson, can
 * throw; encode and decode run it inside Json::attempt, so callers working with bytes get an
 * Expected instead.
 */
#include "services/presets/ROIProfile.h"

#include "common/JsonError.h"

#include <QRegularExpression>

namespace quorvel {

namespace {

QUuid readUuid(const Json::Value &value)
{
    // Checked before parsing because QUuid::fromString also takes a braced form and answers
    // malformed text with a null UUID, not an error.
    static const QRegularExpression form(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    const QString text = Json::readString(value);
    if (!form.match(text).hasMatch())
        throw JsonError("expected a UUID in its 36-character form");
    return QUuid::fromString(text);
}

// A rectangle that is not finite would reach pixel maths as garbage.
void requireFinite(const OCRROIConfig &config)
{
    if (const std::optional<const char *> key = config.nonFiniteRectangle())
        throw JsonError(std::string("config.") + *key + ": a rectangle holds a number that is not finite");
}

} // namespace

Json::Value ROIProfile::toJson() const
{
    Json::Value object = Json::Value::object();
    // WithoutBraces gives the 36-character form that readUuid insists on.
    object["id"] = Json::string(id.toString(QUuid::WithoutBraces).toUpper());
    object["name"] = Json::string(name);
    Json::put(object, "config", [&] { return config.toJson(); });
    return object;
}

ROIProfile ROIProfile::fromJson(const Json::Value &value)
{
    // fileName stays empty, as the JSON does not carry it.
    ROIProfile profile;
    profile.id = Json::field(value, "id", readUuid);
    profile.name = Json::field(value, "name", Json::readString);
    profile.config = Json::field(value, "config", OCRROIConfig::fromJson);
    requireFinite(profile.config);
    return profile;
}

Expected<QByteArray> ROIProfile::encode() const
{
    Expected<Json::Value> document = Json::attempt([&] { return toJson(); });
    if (!document)
        return makeError(QStringLiteral("Could not encode the preset \"%1\": %2").arg(name, document.error()));
    // Invalid UTF-8 is replaced with U+FFFD, so dump, which runs outside Json::attempt, does not
    // throw over it.
    return QByteArray::fromStdString(document->dump(-1, ' ', false, Json::Value::error_handler_t::replace));
}

Expected<ROIProfile> ROIProfile::decode(const QByteArray &bytes)
{
    Expected<Json::Value> document = Json::parse(bytes);
    if (!document)
        return makeError(document.error());
    return Json::attempt([&] { return fromJson(*document); });
}

} // namespace quorvel
