#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quorvel {

class ControlsLayoutView;
class PokerLogViewModel;
class ROISettingsSectionView;
class RegionPresetsController;

// Binds the region views to the coordinator, both ways, so the Session tab only
// creates them and calls these. Connections live as long as both ends.
namespace RegionEditingBindings {

// The "Layout" card of the column: it shows fullConfig, playersCount and
// roiCollapsed; its edits write fullConfig and playersCount, then the seat
// change is handed to `onPlayersCountChanged` and "Select" to `onSelectROI`.
void bindRegionSettingsCard(ROISettingsSectionView *card, PokerLogViewModel &vm,
                            std::function<void(int)> onPlayersCountChanged,
                            std::function<void(const QString &)> onSelectROI);

// The inspector's "Layout" panel: it shows the selected preset's name, the
// listed presets and the popover flag; its buttons run the controller's
// actions. The save prompt is parented to `dialogParent`.
void bindLayoutPanel(ControlsLayoutView *panel, PokerLogViewModel &vm, RegionPresetsController &presets,
                     QWidget *dialogParent);

} // namespace RegionEditingBindings

} // namespace quorvel
