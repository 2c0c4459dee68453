#pragma once

#include <QString>

namespace quorvel::TrackerText {

// Trims spaces, tabs and the other horizontal spaces (Unicode Zs) from both ends;
// line breaks stay.
QString trimmedHorizontalSpace(const QString &text);

// Plain text order by Unicode code points (not UTF-16 units, not the locale):
// upper-case ASCII letters sort before lower-case ones.
bool codePointLess(const QString &a, const QString &b);

} // namespace quorvel::TrackerText
