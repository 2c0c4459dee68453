/*
 * Keeps the open branch and the hovered row of one sidebar level by item id; row() combines them
 * with the selection passed in.
 */
#include "guide/GuideNavigatorState.h"

namespace quorvel::guide {

void GuideNavigatorState::toggleExpanded(const GuideItem &item)
{
    if (m_expanded.contains(item.id))
        m_expanded.remove(item.id);
    else
        m_expanded = {item.id};
}

void GuideNavigatorState::tapRow(const GuideItem &item, std::optional<QString> &selectedID)
{
    // A leaf is selected by its first click; a closed branch takes two, one to open and one to
    // select.
    if (item.hasChildren() && !m_expanded.contains(item.id))
        m_expanded = {item.id};
    else
        selectedID = item.id;
}

void GuideNavigatorState::hoverRow(const GuideItem &item, bool entering)
{
    if (entering)
        m_hovered = item.id;
    else if (m_hovered == item.id)
        m_hovered.reset();
}

NavigatorRow GuideNavigatorState::row(const GuideItem &item, const std::optional<QString> &selectedID) const
{
    return NavigatorRow{selectedID == item.id, m_hovered == item.id, item.hasChildren(),
                        m_expanded.contains(item.id)};
}

} // namespace quorvel::guide
