/*
 * Counts the trimmed names in a hash, then sorts the distinct ones with a full tie-break, so the
 * hash's arbitrary order never shows in the result.
 */
#include "tracker/UsedModels.h"

#include "tracker/TrackerText.h"

#include <QHash>

#include <algorithm>

namespace quorvel {

QStringList usedModels(const QList<GameSession> &allSessions)
{
    QHash<QString, qsizetype> counts;
    for (const GameSession &session : allSessions) {
        if (!session.modelName)
            continue;
        // Trimming comes before counting, so "abc" and "abc " add to one count.
        const QString name = session.modelName->trimmed();
        if (!name.isEmpty())
            ++counts[name];
    }
    struct Entry {
        QString name;
        // Lower-cased once per name, because the sort compares it many times.
        QString lower;
        qsizetype count;
    };
    QList<Entry> entries;
    entries.reserve(counts.size());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.append({it.key(), it.key().toLower(), it.value()});
    // Counts fall while names rise: b with 5 uses comes before a with 3, and a before c at equal
    // counts.
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.count != b.count)
            return a.count > b.count;
        if (a.lower != b.lower)
            return TrackerText::codePointLess(a.lower, b.lower);
        // Names that differ only in letter case: any order will do, but the same
        // one every time.
        return TrackerText::codePointLess(a.name, b.name);
    });
    QStringList names;
    names.reserve(entries.size());
    for (const Entry &entry : entries)
        names.append(entry.name);
    return names;
}

} // namespace quorvel
