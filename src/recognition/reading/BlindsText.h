#pragma once

#include <QString>

namespace quorvel {

// Settles a blinds text as read against what such a text is made of: a label
// ("Blinds", "Stakes:", "NL"), the amounts with their separator, and perhaps
// an ante, which closes the text in brackets ("Stakes: $1/$2 (ante $1)").
// Pure; the reading runs elsewhere.
class BlindsText {
public:
    // The text with its label read as printed ("llinds:" → "Blinds:",
    // "L$1/$1" → "NL $1/$1"), each blind beginning with the text's currency
    // sign where it shows one ("$1/81" → "$1/$1"), and the ante's opening
    // bracket restored: a text
    // that ends in ")" with no "(" before it read that bracket as "[", "{" or
    // "C" right before "ante", or lost it there. Else as read.
    static QString settled(const QString &read);
};

} // namespace quorvel
