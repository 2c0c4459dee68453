#pragma once

#include "store/LogEntry.h"

#include <QAbstractListModel>
#include <QList>

namespace quorvel {

// The log card's rows: one per stored log line, in the order given (oldest
// first). A new list is taken as a change at its ends where it can be (lines
// trimmed at the top, lines added at the bottom), so the list keeps its rows,
// selection and scroll position while the log grows and is trimmed.
class LogListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { TimeTextRole = Qt::UserRole + 1, TimestampRole, EntryIdRole };

    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<LogEntry> &entries);
    const QList<LogEntry> &entries() const { return m_entries; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    QList<LogEntry> m_entries;
};

} // namespace quorvel
