#pragma once

#include "store/LogEntry.h"

#include <QList>
#include <QWidget>

class QListView;
class QToolButton;

namespace quorvel {

class LogListModel;
class SectionCardHeader;

// The log card: the stored session log, oldest first, one row per line with its
// time of day, in a list 240 to 480 high that scrolls inside the card, and
// "Clear". It opens at the newest line and follows new lines at the bottom,
// unless the user has scrolled up: then the scroll position stays where they put it.
// Selected lines are copied (text only, without the time) with Ctrl+C.
class LogSectionView : public QWidget {
    Q_OBJECT
public:
    explicit LogSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setLogs(const QList<LogEntry> &logs);

    LogListModel *model() const { return m_model; }
    QListView *list() const { return m_list; }
    // The texts of the selected rows, in list order, one per line.
    QString selectedText() const;

signals:
    void expandedChangeRequested(bool expanded);
    void clearRequested();

private:
    SectionCardHeader *m_header;
    QToolButton *m_clear;
    QListView *m_list;
    LogListModel *m_model;
    bool m_expanded = true;
    bool m_followsNewest = true;
};

} // namespace quorvel
