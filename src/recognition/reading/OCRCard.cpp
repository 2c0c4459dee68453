/*
 * Writes a card to JSON and reads it back under one key, and hashes it.
 */
#include "recognition/reading/OCRCard.h"

#include <QHashFunctions>

namespace quorvel {

Json::Value OCRCard::toJson() const
{
    Json::Value object = Json::Value::object();
    object["raw"] = Json::string(raw);
    return object;
}

OCRCard OCRCard::fromJson(const Json::Value &value) { return OCRCard{Json::field(value, "raw", Json::readString)}; }

// Equality compares this same field, so equal cards hash alike.
size_t qHash(const OCRCard &card, size_t seed) noexcept { return ::qHash(card.raw, seed); }

} // namespace quorvel
