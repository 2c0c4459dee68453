/*
 * Turns a JSON text or number into a date. Text goes to the shared JSON date reader, while a
 * number's size decides its unit and epoch before it is converted through milliseconds since 1970.
 * Each failure ends in the same JsonError.
 */
#include "annotator/files/FlexibleDate.h"

#include <cmath>

namespace quorvel {

namespace {

// Counted from 2001 this is reached in September 2032, counted from 1970 in September 2001.
constexpr double kUnixSecondsThreshold = 1e9;
// Seconds between 1970-01-01 and 2001-01-01.
constexpr double kReferenceEpochOffset = 978307200;
constexpr int kFirstPlausibleYear = 2010;
constexpr int kLastPlausibleYear = 2100;
// Far beyond any four-digit year, and well inside a 64-bit integer.
constexpr double kLargestMilliseconds = 1.0e16;

[[noreturn]] void unsupported() { throw JsonError("Unsupported date format"); }

// None when the moment has no four-digit year: ISO 8601 text could not hold it
// when the manifest is written back.
std::optional<QDateTime> fromUnixMilliseconds(double ms)
{
    const double rounded = std::floor(ms + 0.5);
    // Checked before the cast, because converting a double outside the integer's range is
    // undefined.
    if (!std::isfinite(rounded) || std::fabs(rounded) > kLargestMilliseconds)
        return std::nullopt;
    QDateTime date = QDateTime::fromMSecsSinceEpoch(qint64(rounded), Qt::UTC);
    if (date.date().year() < 1 || date.date().year() > 9999)
        return std::nullopt;
    return date;
}

bool isPlausible(const QDateTime &date)
{
    const int year = date.toLocalTime().date().year();
    return year >= kFirstPlausibleYear && year <= kLastPlausibleYear;
}

} // namespace

QDateTime decodeFlexibleDate(const Json::Value &value)
{
    if (value.is_string()) {
        try {
            return Json::readDate(value);
        } catch (const JsonError &) {
            unsupported();
        }
    }
    if (!value.is_number())
        unsupported();
    const double x = value.get<double>();
    if (!std::isfinite(x))
        unsupported();

    if (x <= kUnixSecondsThreshold) {
        // 757382400 + 978307200 = 1735689600, which is 2025-01-01 in Unix seconds.
        const std::optional<QDateTime> date = fromUnixMilliseconds((x + kReferenceEpochOffset) * 1000.0);
        if (!date)
            unsupported();
        return *date;
    }
    // Read as milliseconds, 1735689600 falls in January 1970, which is not plausible, so it is
    // taken as seconds below.
    if (const std::optional<QDateTime> milliseconds = fromUnixMilliseconds(x); milliseconds && isPlausible(*milliseconds))
        return *milliseconds;
    const std::optional<QDateTime> seconds = fromUnixMilliseconds(x * 1000.0);
    if (!seconds)
        unsupported();
    return *seconds;
}

} // namespace quorvel
