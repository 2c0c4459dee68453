#pragma once

#include "widgets/regions/ROIOverlay.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <vector>

class QWidget;

namespace quorvel {

class PokerLogViewModel;

// The Session preview's side of region editing: it keeps a region overlay over
// the preview picture in step with the coordinator (its regions, the selected
// one, and exclusive editing of one region), selects what the user clicks, and
// passes arrow-key nudges to the coordinator. Drags write straight into the
// coordinator's region configuration through the items.
class PreviewRegionEditor : public QObject {
    Q_OBJECT
public:
    // The sizes and thresholds the preview uses.
    static ROIOverlay::Parameters previewParameters();

    // The coordinator's items as the preview shows them: only the selected one in
    // exclusive editing (none when it no longer exists), all of them otherwise;
    // every item's select action replaced by `select` with its id.
    static std::vector<ROIItem> previewItems(std::vector<ROIItem> items, const std::optional<QString> &selectedId,
                                             bool exclusiveEdit, const std::function<void(const QString &)> &select);

    // Places the overlay in `overlayHost` (the layer over the preview picture),
    // filling it. The editor must not outlive the coordinator.
    PreviewRegionEditor(PokerLogViewModel &vm, QWidget *overlayHost, QObject *parent = nullptr);
    ~PreviewRegionEditor() override;

    ROIOverlay *overlay() const { return m_overlay; }

    // A click on an item: it becomes the selection; exclusive editing is kept as is.
    void selectOverlayItem(const QString &id);
    // An arrow-key nudge from the overlay; ignored with nothing selected.
    void nudgeSelectedROI(double dx, double dy, bool option);
    // Builds the overlay's items again from the coordinator.
    void rebuild();
    // Hands the keyboard to the overlay, so the arrow keys nudge the selected
    // region, unless a text input has it or the preview is not shown.
    void takeKeyboard();

private:
    PokerLogViewModel &m_vm;
    QPointer<ROIOverlay> m_overlay;
};

} // namespace quorvel
