#pragma once

#include "recognition/types/Rect.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

namespace quorvel {

// One editable rectangle of the region overlay drawn over the preview, as the
// coordinator hands it out: which region it is, how it looks, and a two-way
// binding into the region configuration. Items hold no state of their own; they
// are built again whenever the overlay is, and after the player slots change.
struct ROIItem {
    QString id;    // "table", "board", "p0_area", …
    QString label; // the caption drawn on the rectangle
    QColor color;
    // The region's rectangle now, normalised to the frame (top-left origin).
    // Absent once the region no longer exists (its seat was removed after the
    // items were built, or the coordinator is gone).
    std::function<std::optional<Rect>()> readRect;
    // Stores a dragged or resized rectangle; does nothing for a region that no
    // longer exists.
    std::function<void(const Rect &)> writeRect;
    bool isSelected = false;
    // Run when the rectangle is tapped; the coordinator's items do nothing here
    // and the screen puts its own selection in.
    std::function<void()> onSelect;
    // The rectangle the item must stay inside, fixed when the items were built;
    // absent means the whole frame.
    std::optional<Rect> containerRect;
};

} // namespace quorvel
