/*
 * Compares recognised text tokens and converts them to and from JSON, with the text, box and
 * confidence fields required on reading.
 */
#include "recognition/types/OCRToken.h"

namespace quorvel {

// The plain comparison spares identical texts two normalisations. U+00E9 equals "e" followed by
// U+0301, since NFC composes both to U+00E9; letter case still counts.
bool canonicallyEqual(const QString &a, const QString &b)
{
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Only the text is compared loosely; a NaN confidence makes a token unequal even to itself.
bool operator==(const OCRToken &a, const OCRToken &b)
{
    return canonicallyEqual(a.text, b.text) && a.box == b.box && a.confidence == b.confidence;
}

Json::Value OCRToken::toJson() const
{
    Json::Value object = Json::Value::object();
    object["text"] = Json::string(text);
    Json::put(object, "box", [&] { return box.toJson(); });
    Json::put(object, "confidence", [&] { return Json::number(confidence); });
    return object;
}

OCRToken OCRToken::fromJson(const Json::Value &value)
{
    OCRToken token;
    token.text = Json::field(value, "text", Json::readString);
    token.box = Json::field(value, "box", Rect::fromJson);
    token.confidence = Json::field(value, "confidence", Json::readFloat);
    return token;
}

Json::Value OCRToken::listToJson(const std::vector<OCRToken> &tokens)
{
    return Json::array(tokens, [](const OCRToken &token) { return token.toJson(); });
}

} // namespace quorvel
