#pragma once

#include "recognition/types/Rect.h"

namespace quorvel {

// One recognised line of text: trimmed, never empty; its box is normalised to
// the image that was read.
struct OCRToken {
    QString text;
    Rect box;
    float confidence = 0;

    Json::Value toJson() const;
    static OCRToken fromJson(const Json::Value &value);
    static Json::Value listToJson(const std::vector<OCRToken> &tokens);

    // Texts compare by canonical equivalence, as everywhere in the manifest.
    friend bool operator==(const OCRToken &a, const OCRToken &b);
};

// Unicode canonical equivalence (NFC forms equal).
bool canonicallyEqual(const QString &a, const QString &b);

} // namespace quorvel
