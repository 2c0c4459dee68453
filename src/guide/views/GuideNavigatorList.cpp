/*
 * Turns a list of guide items into rows and keeps them in step with two sources: this level's own
 * expansion and hover state, and the selection shared through GuideState. Row signals feed the
 * navigator state, after which syncNestedLists creates or drops the lists of branches and
 * refreshRows hands each row its new look. A nested list repeats the scheme with the same
 * GuideState, so a selection made at one depth reaches the others through its change signal.
 */
#include "guide/views/GuideNavigatorList.h"

#include "guide/GuideState.h"
#include "guide/views/GuideNavigatorRow.h"

#include <QVBoxLayout>

namespace quorvel {

GuideNavigatorList::GuideNavigatorList(const QList<guide::GuideItem> &items, int level, guide::GuideState *state,
                                       QWidget *parent)
    : QWidget(parent), m_items(items), m_level(level), m_selection(state)
{
    setObjectName(QStringLiteral("guideNavigatorList%1").arg(level));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 0, 0, 0);
    m_layout->setSpacing(6);
    for (const guide::GuideItem &item : m_items) {
        auto *row = new GuideNavigatorRow(item, level, this);
        // Ids must be unique within a level: rows and nested lists are both looked up by them.
        m_rows.insert(item.id, row);
        m_layout->addWidget(row);
        connect(row, &GuideNavigatorRow::tapped, this, [this, item] { tapRow(item); });
        connect(row, &GuideNavigatorRow::chevronClicked, this, [this, item] { toggleExpanded(item); });
        connect(row, &GuideNavigatorRow::hoverChanged, this,
                [this, item](bool entered) { hoverRow(item, entered); });
    }
    connect(m_selection, &guide::GuideState::selectedIDChanged, this, &GuideNavigatorList::refreshRows);
    refreshRows();
}

GuideNavigatorRow *GuideNavigatorList::row(const QString &id) const { return m_rows.value(id); }

GuideNavigatorList *GuideNavigatorList::nestedList(const QString &id) const { return m_nested.value(id).data(); }

void GuideNavigatorList::tapRow(const guide::GuideItem &item)
{
    // The navigator works on a local copy, published last, so the branches are already in place
    // when listeners hear of the new selection.
    std::optional<QString> selected = m_selection->selectedID();
    m_navigator.tapRow(item, selected);
    syncNestedLists();
    refreshRows();
    m_selection->setSelectedID(selected);
}

void GuideNavigatorList::toggleExpanded(const guide::GuideItem &item)
{
    m_navigator.toggleExpanded(item);
    syncNestedLists();
    refreshRows();
}

void GuideNavigatorList::hoverRow(const guide::GuideItem &item, bool entering)
{
    m_navigator.hoverRow(item, entering);
    refreshRows();
}

void GuideNavigatorList::syncNestedLists()
{
    // Close what is no longer open, with its state.
    for (auto it = m_nested.begin(); it != m_nested.end();) {
        if (!m_navigator.expandedSet().contains(it.key())) {
            if (it.value()) {
                // Hidden at once because deleteLater waits for the event loop; the closed branch
                // would otherwise stay visible until then.
                it.value()->hide();
                it.value()->deleteLater();
            }
            it = m_nested.erase(it);
        } else {
            ++it;
        }
    }
    // Open new branches right below their rows, afresh.
    for (const guide::GuideItem &item : m_items) {
        if (!m_navigator.expandedSet().contains(item.id) || m_nested.contains(item.id) || !item.hasChildren())
            continue;
        auto *nested = new GuideNavigatorList(item.children, m_level + 1, m_selection, this);
        // The index is looked up afresh because open branches shift it: with rows A, B, C and A
        // open, B is at 2 and its list goes in at 3.
        m_layout->insertWidget(m_layout->indexOf(m_rows.value(item.id)) + 1, nested);
        m_nested.insert(item.id, nested);
    }
}

void GuideNavigatorList::refreshRows()
{
    for (const guide::GuideItem &item : m_items)
        m_rows.value(item.id)->setAppearance(m_navigator.row(item, m_selection->selectedID()));
}

} // namespace quorvel
