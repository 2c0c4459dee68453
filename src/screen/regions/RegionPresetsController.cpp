#include "screen/regions/RegionPresetsController.h"

#include "screen/SessionSettings.h"
#include "services/presets/ROIPresetsStore.h"
#include "session/PokerLogViewModel.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QTimer>
#include <QtDebug>

#include <algorithm>

namespace quorvel {

RegionPresetsController::RegionPresetsController(PokerLogViewModel &vm, SessionSettings &settings,
                                                 ROIPresetsStore &store, QObject *parent)
    : QObject(parent),
      m_vm(vm),
      m_settings(settings),
      m_store(store)
{
}

int RegionPresetsController::clampedPlayersCount(std::size_t regions)
{
    return static_cast<int>(std::clamp<std::size_t>(regions, kMinPlayers, kMaxPlayers));
}

void RegionPresetsController::savePresetPrompt(QWidget *parent)
{
    QInputDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("savePresetDialog"));
    dialog.setWindowTitle(QStringLiteral("Save ROI Preset"));
    dialog.setLabelText(QStringLiteral("Enter a name for the preset"));
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString());
    dialog.setOkButtonText(QStringLiteral("Save"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    if (auto *field = dialog.findChild<QLineEdit *>())
        field->setMinimumWidth(240);
    if (dialog.exec() != QDialog::Accepted)
        return;
    savePreset(dialog.textValue());
}

bool RegionPresetsController::savePreset(const QString &typedName)
{
    const QString name = typedName.trimmed();
    if (name.isEmpty())
        return false;
    const Expected<ROIProfile> saved = m_store.save(name, m_vm.fullConfig());
    if (!saved) {
        qWarning().noquote() << QStringLiteral("Failed to save preset: ") + saved.error();
        return false;
    }
    m_vm.setSelectedPresetName(name);
    m_vm.setAvailablePresets(m_store.loadAll());
    return true;
}

void RegionPresetsController::loadPreset(const ROIProfile &listed)
{
    const Expected<ROIProfile> preset = m_store.reload(listed);
    if (!preset)
        return;
    applyPresetConfig(*preset);
}

void RegionPresetsController::loadPresetNamed(const QString &name)
{
    const Expected<ROIProfile> preset = m_store.load(name);
    if (!preset)
        return;
    applyPresetConfig(*preset);
}

void RegionPresetsController::applyPresetConfig(const ROIProfile &preset)
{
    // While the preset applies, the players count it brings must not add or drop
    // the preset's own regions.
    m_vm.setIsApplyingPreset(true);
    m_vm.setFullConfig(preset.config);
    const int count = clampedPlayersCount(preset.config.playerSlots.size());
    m_vm.setPlayersCount(count);
    m_settings.setPlayersCount(count);
    m_vm.setIsApplyingPreset(false);

    QPointer<PokerLogViewModel> vm(&m_vm);
    const QString name = preset.name;
    QTimer::singleShot(0, this, [vm, name] {
        if (!vm)
            return;
        vm->setSelectedPresetName(name);
        vm->appendLog(QStringLiteral("Preset loaded: ") + name);
        vm->scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
    });
}

void RegionPresetsController::reloadPresetList()
{
    m_vm.setAvailablePresets(m_store.loadAll());
}

void RegionPresetsController::applyAutoLayout()
{
    if (m_vm.lastPreviewImage().isNull())
        return;
    // No detector exists yet: the detected layout is the current one.
    applyLayout(m_vm.fullConfig());
}

void RegionPresetsController::applyLayout(const OCRROIConfig &config)
{
    m_vm.setFullConfig(config);
    const int count = clampedPlayersCount(config.playerSlots.size());
    m_vm.setPlayersCount(count);
    m_settings.setPlayersCount(count);
    m_vm.appendLog(QStringLiteral("Auto-detect applied (beta)"));
    m_vm.scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
}

} // namespace quorvel
