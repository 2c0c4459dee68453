#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// Number text that never depends on the process locale: a Qt application takes
// LC_NUMERIC from the environment, so printf("%.1f") may print "7,5".
namespace quorvel::Numbers {

// Fixed-point text with a dot as decimal mark, like "%.<decimals>f" in the C locale.
QString formatFixed(double value, int decimals);

// The shortest text that reads back to exactly the same double (or float).
QString formatShortest(double value);
QString formatShortest(float value);

// The double that the shortest text of a float reads as, so that a 32-bit value
// written as a JSON number reads back to the same 32-bit value.
double floatAsDecimalDouble(float value);

// A plain decimal number in C syntax ("12", "-0.5", "1e3"); no separators, no
// surrounding space. Absent when the whole text is not such a number.
std::optional<double> parseDouble(QStringView text);
std::optional<long long> parseInteger(QStringView text);

} // namespace quorvel::Numbers
