#pragma once

#include "common/Expected.h"
#include "services/presets/ROIProfile.h"

#include <QObject>
#include <QPointer>

class QWidget;

namespace quorvel {

class PokerLogViewModel;
class ROIPresetsStore;
class SessionSettings;

// The Session screen's region presets and layout command: saving the current
// region layout under a typed name, loading a listed preset, refreshing the list
// and "Auto Layout". Names become file names only through the presets store,
// which refuses unsafe ones; a listed preset is loaded from the file it was
// listed from. Main thread only.
class RegionPresetsController : public QObject {
    Q_OBJECT
public:
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 9;

    // None of the three may be destroyed before the controller.
    RegionPresetsController(PokerLogViewModel &vm, SessionSettings &settings, ROIPresetsStore &store,
                            QObject *parent = nullptr);

    // Asks for a name ("Save ROI Preset") and saves under it; Cancel does nothing.
    // A save that fails keeps the prompt open with the reason.
    void savePresetPrompt(QWidget *parent);
    // Saves the current layout under the trimmed name. A blank name does nothing;
    // a name the store refuses, or a failed write, changes nothing and fails with
    // "Failed to save preset: " and the reason (also written to the diagnostic
    // log).
    Expected<void> savePreset(const QString &typedName);
    // Loads a listed preset (from the file it came from) and applies it; a file
    // that is gone or unreadable changes nothing.
    void loadPreset(const ROIProfile &listed);
    // Loads the preset saved under `name`.
    void loadPresetNamed(const QString &name);
    void reloadPresetList();
    // With a preview frame, applies the current layout again as the detected one.
    void applyAutoLayout();

    // The preset's layout at once, without reporting players-count changes; the
    // name, the log line and the engine rebuild on a later turn of the event loop.
    void applyPresetConfig(const ROIProfile &preset);

    static int clampedPlayersCount(std::size_t regions);

private:
    void applyLayout(const OCRROIConfig &config);

    PokerLogViewModel &m_vm;
    SessionSettings &m_settings;
    ROIPresetsStore &m_store;
};

} // namespace quorvel
