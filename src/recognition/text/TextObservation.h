#pragma once

#include "recognition/types/Rect.h"

#include <QString>

namespace quorvel {

// One piece of text as the recogniser reports it: a line, or the part of a line
// between wide gaps. The box is normalised to the image that was read, top-left
// origin; the confidence is 0…1.
struct TextObservation {
    QString text;
    Rect box;
    float confidence = 0;
};

} // namespace quorvel
