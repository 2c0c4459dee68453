#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace quorvel {

// The one card-label form the Annotator's label fields and the batch tools
// share: trimmed; "back" in any case becomes "back"; the empty text stays
// empty; anything else becomes its first character upper-cased followed by its
// last character lower-cased ("ah" → "Ah", "KS" → "Ks", "a" → "Aa", "10h" → "1h").
// Characters are user-perceived ones (grapheme clusters). The result is not
// checked: "xy" becomes "Xy", and isValidCardLabel says whether it is a card.
QString normalizeCardLabel(QStringView text);

// Card notation, letter case ignored: rank A K Q J T 9…2 then suit s h d c, or
// "back" ("kd" is valid, "10h" and "1h" are not).
bool isValidCardLabel(QStringView label);

// The 53 labels a label menu offers: each rank A K Q J T 9…2 with each suit
// s h d c in that order ("As", "Ah", "Ad", "Ac", "Ks", … "2c"), then "back".
const QStringList &allCardLabels();

} // namespace quorvel
