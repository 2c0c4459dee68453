#pragma once

#include "guide/GuideItem.h"
#include "guide/GuideNavigatorState.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace quorvel {

namespace guide {
class GuideState;
}
class GuideNavigatorRow;

// One level of the guide's sidebar tree. An open branch shows its sub-topics as
// a nested list one level deeper, right below its row; the nested list exists
// only while the branch is open, so closing it forgets its open branch and hover.
// The selection is the guide's, shared by every level.
class GuideNavigatorList : public QWidget {
    Q_OBJECT

public:
    GuideNavigatorList(const QList<guide::GuideItem> &items, int level, guide::GuideState *state,
                       QWidget *parent = nullptr);

    int level() const { return m_level; }
    const guide::GuideNavigatorState &state() const { return m_navigator; }

    GuideNavigatorRow *row(const QString &id) const;
    // The nested list of an open branch, or null.
    GuideNavigatorList *nestedList(const QString &id) const;

    void tapRow(const guide::GuideItem &item);
    void toggleExpanded(const guide::GuideItem &item);
    void hoverRow(const guide::GuideItem &item, bool entering);

private:
    void syncNestedLists();
    void refreshRows();

    QList<guide::GuideItem> m_items;
    int m_level;
    guide::GuideState *m_selection;
    guide::GuideNavigatorState m_navigator;
    QVBoxLayout *m_layout;
    QHash<QString, GuideNavigatorRow *> m_rows;
    QHash<QString, QPointer<GuideNavigatorList>> m_nested;
};

} // namespace quorvel
