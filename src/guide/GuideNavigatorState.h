#pragma once

#include "guide/GuideItem.h"

#include <QSet>

#include <optional>

namespace quorvel::guide {

// What a navigator row shows, derived from the list's state and the selection.
struct NavigatorRow {
    bool selected = false;
    bool hovered = false;
    bool hasChildren = false;
    bool expanded = false;

    // Selection wins over hover: a selected row never shows the hover fill.
    enum class Fill { accent, gray, clear };
    Fill fill() const { return selected ? Fill::accent : hovered ? Fill::gray : Fill::clear; }
    bool showsAccentBar() const { return selected; }
};

// The state of one level of the guide's sidebar tree: which branch is open (at
// most one per level) and which row is under the pointer. The selection belongs
// to the guide and is shared by every level, so it is passed in.
class GuideNavigatorState {
public:
    // Chevron: closes an open branch, or opens this one and closes its sibling.
    void toggleExpanded(const GuideItem &item);
    // Row click: a closed branch only opens; a leaf or an open branch is selected.
    void tapRow(const GuideItem &item, std::optional<QString> &selectedID);
    // Pointer entering or leaving a row. Leave and enter of neighbouring rows may
    // come in either order, so leaving clears only the row's own hover.
    void hoverRow(const GuideItem &item, bool entering);

    NavigatorRow row(const GuideItem &item, const std::optional<QString> &selectedID) const;

    const QSet<QString> &expandedSet() const { return m_expanded; }
    const std::optional<QString> &hoveredID() const { return m_hovered; }

private:
    QSet<QString> m_expanded;
    std::optional<QString> m_hovered;
};

} // namespace quorvel::guide
