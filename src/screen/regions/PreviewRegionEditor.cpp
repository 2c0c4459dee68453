#include "screen/regions/PreviewRegionEditor.h"

#include "session/PokerLogViewModel.h"
#include "widgets/regions/KeyCaptureView.h"

#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace quorvel {

ROIOverlay::Parameters PreviewRegionEditor::previewParameters()
{
    ROIOverlay::Parameters p;
    p.minSize = QSizeF(0.02, 0.02);
    p.handleSize = 18;
    p.hitSlop = 14;
    p.snapThreshold = 0.006;
    p.moveScale = 1;
    p.resizeScale = 1;
    return p;
}

std::vector<ROIItem> PreviewRegionEditor::previewItems(std::vector<ROIItem> items,
                                                       const std::optional<QString> &selectedId, bool exclusiveEdit,
                                                       const std::function<void(const QString &)> &select)
{
    if (exclusiveEdit && selectedId)
        std::erase_if(items, [&](const ROIItem &item) { return item.id != *selectedId; });
    for (ROIItem &item : items) {
        item.isSelected = selectedId && item.id == *selectedId;
        item.onSelect = [select, id = item.id] {
            if (select)
                select(id);
        };
    }
    return items;
}

PreviewRegionEditor::PreviewRegionEditor(PokerLogViewModel &vm, QWidget *overlayHost, QObject *parent)
    : QObject(parent),
      m_vm(vm)
{
    m_overlay = new ROIOverlay(previewParameters(), ROIOverlay::KeyboardSource::ownView, overlayHost);
    if (overlayHost) {
        QLayout *layout = overlayHost->layout();
        if (!layout) {
            layout = new QVBoxLayout(overlayHost);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
        }
        layout->addWidget(m_overlay);
    }
    m_overlay->setOnNudgeSelected([this](double dx, double dy, bool option) { nudgeSelectedROI(dx, dy, option); });

    // The overlay is rebuilt on every change that alters what it shows; the items
    // read the live configuration, and the board and seat containers are taken
    // from the table as it is at each build.
    connect(&vm, &PokerLogViewModel::fullConfigChanged, this, &PreviewRegionEditor::rebuild);
    connect(&vm, &PokerLogViewModel::selectedROIIdChanged, this, &PreviewRegionEditor::rebuild);
    connect(&vm, &PokerLogViewModel::exclusiveEditChanged, this, &PreviewRegionEditor::rebuild);
    connect(&vm, &PokerLogViewModel::roiOverlayItemsChanged, this, &PreviewRegionEditor::rebuild);
    rebuild();
}

PreviewRegionEditor::~PreviewRegionEditor()
{
    delete m_overlay.data();
}

void PreviewRegionEditor::rebuild()
{
    if (!m_overlay)
        return;
    const std::optional<QString> selected = m_vm.selectedROIId();
    m_overlay->setItems(previewItems(m_vm.roiOverlayItems(selected), selected, m_vm.exclusiveEdit(),
                                     [this](const QString &id) { selectOverlayItem(id); }));
}

void PreviewRegionEditor::takeKeyboard()
{
    if (!m_overlay || !m_overlay->isVisible())
        return;
    if (KeyCaptureView *keys = m_overlay->keyCaptureView())
        keys->takeFocusUnlessTyping();
}

void PreviewRegionEditor::selectOverlayItem(const QString &id)
{
    m_vm.setSelectedROIId(id);
}

void PreviewRegionEditor::nudgeSelectedROI(double dx, double dy, bool option)
{
    const std::optional<QString> selected = m_vm.selectedROIId();
    if (!selected)
        return;
    m_vm.nudgeROI(*selected, option, dx, dy);
}

} // namespace quorvel
