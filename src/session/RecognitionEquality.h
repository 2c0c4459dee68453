#pragma once

#include "recognition/types/RecognitionResult.h"

#include <QString>

#include <optional>

namespace quorvel {

// Texts that read the same: equal, or canonically equivalent Unicode ("é" as one
// code point or as "e" and a combining accent). OCR output and typed text may use
// either form for the same words.
bool sameText(const QString &a, const QString &b);
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b);

// Whether two table states would show the same: message, every player's name,
// stack, bet and card labels, the board, pot, blinds and notes, each compared with
// sameText. An absent stack differs from an empty one. Stops at the first difference.
bool sameRecognition(const RecognitionResult &a, const RecognitionResult &b);

} // namespace quorvel
