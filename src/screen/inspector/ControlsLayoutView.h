#pragma once

#include "services/presets/ROIProfile.h"

#include <QWidget>

#include <optional>
#include <vector>

class QFrame;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel {

// The inspector's "Layout" panel: "Auto Layout", and the presets button that
// shows the current preset's name and opens a popup to save the layout as a
// preset, load a listed one or read the folder again. A passive view: it shows
// what it is given and reports what the user asks for.
class ControlsLayoutView : public QWidget {
    Q_OBJECT
public:
    explicit ControlsLayoutView(QWidget *parent = nullptr);

    void setSelectedPresetName(const std::optional<QString> &name);
    void setAvailablePresets(const std::vector<ROIProfile> &presets);
    // Shows or hides the presets popup (the coordinator's presented flag).
    void setPresetPopoverPresented(bool presented);
    bool isPresetPopoverPresented() const;

    QPushButton *presetsButton() const { return m_presetsButton; }
    QFrame *presetsPopover() const { return m_popover; }
    // The text on the presets button: the preset's name, or "Presets".
    QString presetsButtonText() const;

signals:
    void autoDetectRequested();
    void savePresetRequested();
    // The listed preset the user picked: it is loaded from the file it was listed from.
    void loadPresetRequested(const ROIProfile &preset);
    void refreshPresetsRequested();
    void presetPopoverPresentedChangeRequested(bool presented);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildList();
    void updatePresetsButton();

    std::optional<QString> m_selectedName;
    std::vector<ROIProfile> m_presets;
    QPushButton *m_presetsButton;
    QFrame *m_popover;
    QVBoxLayout *m_list;
    QWidget *m_listBox;
    QWidget *m_scroll;
    QLabel *m_empty;
    bool m_presented = false;
};

} // namespace quorvel
