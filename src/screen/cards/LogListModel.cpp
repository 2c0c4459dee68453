/*
 * Turns each new log list into the smallest row change it can: rows removed at the top, rows added
 * at the bottom, or a full reset when the lists do not line up. data then serves the stored
 * entries by role, formatting the time on request.
 */
#include "screen/cards/LogListModel.h"

#include "screen/SessionTexts.h"

namespace quorvel {

void LogListModel::setEntries(const QList<LogEntry> &entries)
{
    // Rows are records: the same id is the same row.
    qsizetype dropped = 0;
    if (!entries.isEmpty()) {
        // Finds where the new list starts in the old one. With ids 1, 2, 3 stored and 2, 3, 4
        // given, one row is dropped, two are kept and one is added.
        while (dropped < m_entries.size() && m_entries[dropped].id != entries.first().id)
            ++dropped;
    } else {
        dropped = m_entries.size();
    }
    const qsizetype kept = m_entries.size() - dropped;
    bool sameMiddle = kept <= entries.size();
    for (qsizetype i = 0; sameMiddle && i < kept; ++i)
        sameMiddle = m_entries[dropped + i].id == entries[i].id && m_entries[dropped + i].text == entries[i].text;
    // A list that shares no row with the old one is reset rather than removed and inserted;
    // filling an empty model or emptying a full one still goes through the row steps.
    if (!sameMiddle || (kept == 0 && !m_entries.isEmpty() && !entries.isEmpty())) {
        beginResetModel();
        m_entries = entries;
        endResetModel();
        return;
    }
    // Removal comes first, so that the remaining size is the index of the first new row.
    if (dropped > 0) {
        beginRemoveRows(QModelIndex(), 0, int(dropped - 1));
        m_entries.remove(0, dropped);
        endRemoveRows();
    }
    if (entries.size() > m_entries.size()) {
        const int first = int(m_entries.size());
        beginInsertRows(QModelIndex(), first, int(entries.size() - 1));
        for (qsizetype i = first; i < entries.size(); ++i)
            m_entries.append(entries[i]);
        endInsertRows();
    }
}

int LogListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant LogListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return QVariant();
    const LogEntry &entry = m_entries[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return entry.text;
    case TimeTextRole:
        return SessionTexts::logTimeText(entry.timestamp);
    case TimestampRole:
        return entry.timestamp;
    case EntryIdRole:
        return entry.id;
    default:
        return QVariant();
    }
}

} // namespace quorvel
