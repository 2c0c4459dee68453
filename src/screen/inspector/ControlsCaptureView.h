#pragma once

#include "services/capture/CaptureDisplay.h"

#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace quorvel {

class AdvancedToggleButton;

// The inspector's "Capture" card: Play/Stop (Space), the display picker, a
// refresh button (Ctrl+R) and a collapsible Advanced section with the frame
// rate and width sliders. It shows what its owner sets and reports the user's
// actions; only the Advanced section's open state is its own, kept in the
// settings under "PokerLog.captureAdvancedCollapsed".
class ControlsCaptureView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kAdvancedCollapsedKey = QStringLiteral("PokerLog.captureAdvancedCollapsed");
    static constexpr int kFpsMin = 15;
    static constexpr int kFpsMax = 60;
    static constexpr int kWidthMin = 640;
    // The width slider reaches the chosen display's own width, and 1920 at
    // least: a 2560 px display read at 1920 loses a quarter of every glyph.
    static constexpr int kWidthMax = 1920;
    static constexpr int kWidthStep = 80;
    // The widest frame any width may ask for (an 8K display's), so that a
    // stored width from outside stays a size a capture can allocate.
    static constexpr int kWidthLimit = 7680;
    // The slider's top for a display this many pixels wide (0: unknown).
    static int widthMaxFor(int displayWidth);

    explicit ControlsCaptureView(QWidget *parent = nullptr);

    void setCapturing(bool capturing);
    void setDisplays(const std::vector<CaptureDisplay> &displays);
    void setSelectedDisplayID(std::optional<quint32> id);
    void setFps(double fps);
    void setTargetWidth(double width);

    bool isAdvancedCollapsed() const { return m_advancedCollapsed; }
    void setAdvancedCollapsed(bool collapsed);

    // A bound value as the panel shows it: truncated toward zero; "—" for a
    // value that is not finite or does not fit a whole number.
    static QString wholeNumberText(double value);
    // The picker's entry for a display: its output name and size ("HDMI-1 —
    // 1920 × 1080"), or "Display " and its number when it has no name.
    static QString displayTitle(const CaptureDisplay &display);

signals:
    void toggleCaptureRequested();
    void refreshSourcesRequested();
    void selectedDisplayIDChangeRequested(std::optional<quint32> id);
    void fpsChangeRequested(double fps);
    void targetWidthChangeRequested(double width);

private:
    void updateValueLabels();
    void updateWidthRange();
    void spaceShortcut();

    bool m_capturing = false;
    bool m_advancedCollapsed = true;
    double m_fps = 24;
    double m_targetWidth = 1280;
    int m_widthMax = kWidthMax;
    std::vector<CaptureDisplay> m_displays;
    std::optional<quint32> m_selected;

    QPushButton *m_toggle = nullptr;
    QComboBox *m_picker = nullptr;
    QToolButton *m_refresh = nullptr;
    AdvancedToggleButton *m_advancedButton = nullptr;
    QWidget *m_advanced = nullptr;
    QSlider *m_fpsSlider = nullptr;
    QSlider *m_widthSlider = nullptr;
    QLabel *m_fpsValue = nullptr;
    QLabel *m_widthValue = nullptr;
};

} // namespace quorvel
