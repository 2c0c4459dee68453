/*
 * Orders log lines by time; equal times fall back to id.
 */
#include "store/LogEntry.h"

namespace quorvel {

bool logEntryBefore(const LogEntry &a, const LogEntry &b)
{
    if (a.timestamp != b.timestamp)
        return a.timestamp < b.timestamp;
    return a.id < b.id;
}

} // namespace quorvel
