/*
 * Converts numbers to and from text through std::to_chars and std::from_chars, which ignore the
 * locale. Two templates do the conversion, and the public functions add room for long fixed
 * notation, handling of values that are not finite, and a refusal of text outside ASCII.
 */
#include "common/Numbers.h"

#include <array>
#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quorvel::Numbers {

namespace {

template <class T, class... Args>
QString toChars(T value, Args... args)
{
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, args...);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), int(end - buffer.data()));
}

template <class T>
std::optional<T> fromChars(QStringView text)
{
    const QByteArray latin = text.toLatin1();
    const char *begin = latin.constData();
    const char *end = begin + latin.size();
    if (begin == end || *begin == '+')
        return std::nullopt;
    T value{};
    auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole text must be used up: "12x" stops at the x and is absent, as is a number out of
    // range.
    if (ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    if (!std::isfinite(value))
        return std::isnan(value) ? QStringLiteral("nan") : (value > 0 ? QStringLiteral("inf") : QStringLiteral("-inf"));
    // A negative count becomes 0. The buffer below has 308 + 3 places plus the decimals: a sign,
    // 309 digits and the dot.
    decimals = std::max(decimals, 0);
    // Fixed notation writes every integer digit: the largest double has 309, so
    // the buffer is sized for the value instead of a fixed 64 characters.
    std::string buffer(std::size_t(std::numeric_limits<double>::max_exponent10) + 3 + std::size_t(decimals), '\0');
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed,
                                   decimals);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer.data(), int(end - buffer.data()));
}

QString formatShortest(double value) { return toChars(value); }
QString formatShortest(float value) { return toChars(value); }

// Widening 0.1f directly gives about 0.10000000149; going through its shortest text "0.1" gives
// the double 0.1. Infinities and NaN are widened directly.
double floatAsDecimalDouble(float value)
{
    if (!std::isfinite(value))
        return double(value);
    return fromChars<double>(formatShortest(value)).value_or(double(value));
}

std::optional<double> parseDouble(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    return fromChars<double>(text);
}

std::optional<long long> parseInteger(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 127)
            return std::nullopt;
    return fromChars<long long>(text);
}

} // namespace quorvel::Numbers
