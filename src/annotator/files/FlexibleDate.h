#pragma once

#include "common/Json.h"

#include <QDateTime>

namespace quorvel {

// The date rule of every manifest reader of the Annotator and the batch tools.
//
// Text: ISO 8601 with or without fractional seconds ("2025-01-31T12:34:56Z",
// "2025-01-31T12:34:56.789+01:00").
// A number x:
//   - up to 10^9: seconds since 2001-01-01 UTC (757382400 is 2025-01-01);
//   - above 10^9: seconds since 1970 (1735689600 is 2025-01-01), unless x / 1000
//     seconds since 1970 falls in a year 2010…2100 of the local time zone, which
//     reads milliseconds (1735689600000 is 2025-01-01 too).
// Reading every number as seconds since 2001 first would put a Unix time such as
// 1735689600 in 2056, and a rewrite would store that.
// Anything else, and a number whose reading has no four-digit year (it could not
// be written back as ISO 8601 text), throws JsonError("Unsupported date format").
QDateTime decodeFlexibleDate(const Json::Value &value);

} // namespace quorvel
