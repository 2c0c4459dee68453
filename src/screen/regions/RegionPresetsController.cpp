/*
 * Moves region layouts between the view model, the settings and the presets store. Saving runs
 * from the name prompt through savePreset to the store, then refreshes the list held by the view
 * model. Loading fetches a profile from the store and passes it to applyPresetConfig, which writes
 * the layout at once and queues the rest. A failed load ends silently, while a failed save travels
 * back as text into the open prompt. Wherever a layout is applied, the players count is derived
 * from its slots and written to both view model and settings.
 */
#include "screen/regions/RegionPresetsController.h"

#include "screen/SessionSettings.h"
#include "services/presets/ROIPresetsStore.h"
#include "session/PokerLogViewModel.h"

#include <QBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <functional>

namespace quorvel {

namespace {

const QString kPresetPrompt = QStringLiteral("Enter a name for the preset");

// The name prompt stays open while the preset cannot be saved, showing why, so
// the user can pick another name or cancel; the failure no longer passes for a
// save.
class PresetNameDialog : public QInputDialog {
public:
    PresetNameDialog(QWidget *parent, std::function<Expected<void>(const QString &)> save)
        : QInputDialog(parent), m_save(std::move(save))
    {
    }

    // QDialog sends both accept() and reject() through done(), so returning before the base call
    // keeps exec() running with the typed text in place. Cancel skips the save and closes.
    void done(int result) override
    {
        if (result == QDialog::Accepted) {
            if (const Expected<void> saved = m_save(textValue()); !saved) {
                // Built from the bare prompt each time, so a second failure replaces the first
                // reason instead of piling up under it.
                setLabelText(kPresetPrompt + QStringLiteral("\n\n") + saved.error());
                // The reason may quote the typed name: never markup.
                for (QLabel *label : findChildren<QLabel *>())
                    label->setTextFormat(Qt::PlainText);
                return;
            }
        }
        QInputDialog::done(result);
    }

private:
    std::function<Expected<void>(const QString &)> m_save;
};

} // namespace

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
    // Clamped as size_t before the cast, so a huge count cannot overflow int: 0 or 1 regions give
    // 2, 6 stay 6, 12 give 9.
    return static_cast<int>(std::clamp<std::size_t>(regions, kMinPlayers, kMaxPlayers));
}

void RegionPresetsController::savePresetPrompt(QWidget *parent)
{
    PresetNameDialog dialog(parent, [this](const QString &name) { return savePreset(name); });
    dialog.setObjectName(QStringLiteral("savePresetDialog"));
    dialog.setWindowTitle(QStringLiteral("Save ROI Preset"));
    dialog.setLabelText(kPresetPrompt);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(QString());
    dialog.setOkButtonText(QStringLiteral("Save"));
    dialog.setCancelButtonText(QStringLiteral("Cancel"));
    if (auto *field = dialog.findChild<QLineEdit *>())
        field->setMinimumWidth(240);
    // The title again inside the dialog: a window title is not shown where no
    // window manager draws frames.
    if (auto *column = qobject_cast<QBoxLayout *>(dialog.layout())) {
        auto *heading = new QLabel(QStringLiteral("Save ROI Preset"), &dialog);
        heading->setObjectName(QStringLiteral("savePresetHeading"));
        heading->setTextFormat(Qt::PlainText);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        column->insertWidget(0, heading);
    }
    // The result is not needed: an accepted name has already gone through savePreset inside
    // done().
    dialog.exec();
}

Expected<void> RegionPresetsController::savePreset(const QString &typedName)
{
    const QString name = typedName.trimmed();
    // A blank name counts as success, which also lets the prompt close, since done() holds it open
    // only on an error.
    if (name.isEmpty())
        return {}; // nothing to save, nothing to say
    const Expected<ROIProfile> saved = m_store.save(name, m_vm.fullConfig());
    if (!saved) {
        const QString message = QStringLiteral("Failed to save preset: ") + saved.error();
        qWarning().noquote() << message;
        return makeError(message);
    }
    // Reached only once the store has accepted the preset. The trimmed name is selected, so " Six
    // max " becomes "Six max", and the list is read again from the store.
    m_vm.setSelectedPresetName(name);
    m_vm.setAvailablePresets(m_store.loadAll());
    return {};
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
    // The count can differ from the number of slots: a preset with one slot reports 2 players. The
    // flag therefore has to stay raised until both the config and the count are set.
    const int count = clampedPlayersCount(preset.config.playerSlots.size());
    m_vm.setPlayersCount(count);
    m_settings.setPlayersCount(count);
    m_vm.setIsApplyingPreset(false);

    // Two lifetimes are covered: the timer drops the call if this controller is gone, and the
    // QPointer catches a view model that is gone. The name is copied because the preset reference
    // may not outlive this call.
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
    // Unlike applyPresetConfig, this raises no applying flag, and the log line and rebuild request
    // follow in the same call.
    m_vm.setFullConfig(config);
    const int count = clampedPlayersCount(config.playerSlots.size());
    m_vm.setPlayersCount(count);
    m_settings.setPlayersCount(count);
    m_vm.appendLog(QStringLiteral("Auto-detect applied (beta)"));
    m_vm.scheduleEngineRebuild(PokerLogViewModel::kEngineRebuildDelay);
}

} // namespace quorvel
