#include "screen/regions/RegionEditingBindings.h"

#include "screen/inspector/ControlsLayoutView.h"
#include "screen/regions/ROISettingsSectionView.h"
#include "screen/regions/RegionPresetsController.h"
#include "session/PokerLogViewModel.h"

#include <QPointer>

namespace quorvel::RegionEditingBindings {

void bindRegionSettingsCard(ROISettingsSectionView *card, PokerLogViewModel &vm,
                            std::function<void(int)> onPlayersCountChanged,
                            std::function<void(const QString &)> onSelectROI)
{
    PokerLogViewModel *model = &vm;
    card->setConfig(vm.fullConfig());
    card->setPlayersCount(vm.playersCount());
    card->setExpanded(!vm.roiCollapsed());
    QObject::connect(model, &PokerLogViewModel::fullConfigChanged, card,
                     [card, model] { card->setConfig(model->fullConfig()); });
    QObject::connect(model, &PokerLogViewModel::playersCountChanged, card,
                     [card, model] { card->setPlayersCount(model->playersCount()); });
    QObject::connect(model, &PokerLogViewModel::roiCollapsedChanged, card,
                     [card, model] { card->setExpanded(!model->roiCollapsed()); });
    QObject::connect(card, &ROISettingsSectionView::expandedChangeRequested, model,
                     [model](bool expanded) { model->setRoiCollapsed(!expanded); });
    QObject::connect(card, &ROISettingsSectionView::configEdited, model, &PokerLogViewModel::setFullConfig);
    QObject::connect(card, &ROISettingsSectionView::playersCountEdited, model, &PokerLogViewModel::setPlayersCount);
    QObject::connect(card, &ROISettingsSectionView::playersCountChanged, model,
                     [handler = std::move(onPlayersCountChanged)](int count) {
                         if (handler)
                             handler(count);
                     });
    QObject::connect(card, &ROISettingsSectionView::selectROIRequested, model,
                     [handler = std::move(onSelectROI)](const QString &id) {
                         if (handler)
                             handler(id);
                     });
}

void bindLayoutPanel(ControlsLayoutView *panel, PokerLogViewModel &vm, RegionPresetsController &presets,
                     QWidget *dialogParent)
{
    PokerLogViewModel *model = &vm;
    RegionPresetsController *controller = &presets;
    QPointer<QWidget> parent(dialogParent);
    panel->setSelectedPresetName(vm.selectedPresetName());
    panel->setAvailablePresets(vm.availablePresets());
    panel->setPresetPopoverPresented(vm.isPresetPopoverPresented());
    QObject::connect(model, &PokerLogViewModel::selectedPresetNameChanged, panel,
                     [panel, model] { panel->setSelectedPresetName(model->selectedPresetName()); });
    QObject::connect(model, &PokerLogViewModel::availablePresetsChanged, panel,
                     [panel, model] { panel->setAvailablePresets(model->availablePresets()); });
    QObject::connect(model, &PokerLogViewModel::isPresetPopoverPresentedChanged, panel,
                     [panel, model] { panel->setPresetPopoverPresented(model->isPresetPopoverPresented()); });
    QObject::connect(panel, &ControlsLayoutView::presetPopoverPresentedChangeRequested, model,
                     &PokerLogViewModel::setIsPresetPopoverPresented);
    QObject::connect(panel, &ControlsLayoutView::autoDetectRequested, controller,
                     &RegionPresetsController::applyAutoLayout);
    QObject::connect(panel, &ControlsLayoutView::savePresetRequested, controller,
                     [controller, parent] { controller->savePresetPrompt(parent); });
    QObject::connect(panel, &ControlsLayoutView::loadPresetRequested, controller, &RegionPresetsController::loadPreset);
    QObject::connect(panel, &ControlsLayoutView::refreshPresetsRequested, controller,
                     &RegionPresetsController::reloadPresetList);
}

} // namespace quorvel::RegionEditingBindings
