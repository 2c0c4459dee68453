#pragma once

#include <QDateTime>
#include <QString>

namespace quorvel {

// One stored line of the session log. `id` is assigned by the store when the line
// is inserted and grows with every insertion, so lines written in one batch (which
// share a timestamp to the millisecond) keep the order they were produced in.
// Two entries are the same entry only when they are the same stored record.
struct LogEntry {
    qint64 id = 0; // 0 until the store has inserted the entry
    QDateTime timestamp;
    QString text;

    bool isStored() const { return id > 0; }
};

// Oldest first: by timestamp, then by insertion order.
bool logEntryBefore(const LogEntry &a, const LogEntry &b);

} // namespace quorvel
