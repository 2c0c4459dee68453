#pragma once

#include "services/presets/ROIProfile.h"
#include "widgets/controls/ElidingButton.h"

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

    ElidingButton *presetsButton() const { return m_presetsButton; }
    QFrame *presetsPopover() const { return m_popover; }
    // The text on the presets button: the preset's name, or "Presets".
    QString presetsButtonText() const;
    // Where the popup goes for a button (global coordinates) on a screen's
    // available area: below the button and centred on it, above it when there is
    // no room below, and always whole on the screen.
    static QRect popoverGeometry(const QRect &button, const QSize &popover, const QRect &screen);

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
    void showPopover();

    std::optional<QString> m_selectedName;
    std::vector<ROIProfile> m_presets;
    ElidingButton *m_presetsButton;
    QFrame *m_popover;
    QVBoxLayout *m_list;
    QWidget *m_listBox;
    QWidget *m_scroll;
    QLabel *m_empty;
    bool m_presented = false;
    bool m_keepOpen = false; // while the save dialog has closed the popup
};

} // namespace quorvel
