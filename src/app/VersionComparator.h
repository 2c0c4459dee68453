#pragma once

#include <QString>

#include <compare>

namespace quorvel::VersionComparator {

// Orders dotted version texts the way people read them: component by component,
// numerically ("1.10" is newer than "1.9"), missing components count as 0
// ("1.2" equals "1.2.0"), and a component with a suffix ("2.0-beta") comes
// before the same component without one. Any text compares; none is an error.
std::strong_ordering compare(const QString &a, const QString &b);

// The longest version text a feed may announce.
inline constexpr qsizetype kMaxLength = 64;

// A version a feed may announce: at most kMaxLength characters, digits first,
// then digits, letters, ".", "-", "+".
bool isWellFormed(const QString &version);

} // namespace quorvel::VersionComparator
