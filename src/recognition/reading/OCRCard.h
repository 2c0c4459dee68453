#pragma once

#include "common/Json.h"

#include <QString>

namespace quorvel {

// One card as the recognition service reads it: a classifier label in card
// notation ("Ah"), "back", or the empty text for a box that was not named.
struct OCRCard {
    QString raw;

    // {"raw": "..."}, the same form as Card.
    Json::Value toJson() const;
    static OCRCard fromJson(const Json::Value &value);

    friend bool operator==(const OCRCard &, const OCRCard &) = default;
};

size_t qHash(const OCRCard &card, size_t seed = 0) noexcept;

} // namespace quorvel
