#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

class RectToggle;

// The inspector's "Dataset" card: the Auto button that switches timed
// auto-capture, the interval stepper (1 to 300 whole seconds), the capture-once
// button and the two switches that shape a snapshot ("Use ML models", "Save card
// crops"). It keeps no state: it shows what its owner sets and reports actions.
// Until capture has delivered a frame, the capture-once button and Auto (while
// off) are disabled, with a tooltip that says to start capture.
class ControlsDatasetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinInterval = 1;
    static constexpr int kMaxInterval = 300;

    // The interval as shown: at most 300, at least 1 (not a number: 1),
    // rounded half away from zero.
    static int shownInterval(double seconds);
    // What the stepper writes for a bound interval.
    static double decreasedInterval(double seconds);
    static double increasedInterval(double seconds);

    explicit ControlsDatasetView(QWidget *parent = nullptr);

    void setAutoCaptureEnabled(bool enabled);
    // Whether a snapshot has a frame to save now, and whether auto-capture saves
    // now (capture runs with frames). A button that would do nothing is
    // disabled and its tooltip says why; Auto, once on, stays enabled so that it
    // can be switched off.
    void setSnapshotAvailability(bool canSave, bool canAutoCapture);
    void setAutoCaptureInterval(double seconds);
    void setDatasetUsesML(bool value);
    void setSaveCardCrops(bool value);

    RectToggle *usesMLToggle() const { return m_usesML; }
    RectToggle *cardCropsToggle() const { return m_cardCrops; }

    // The tooltips of buttons that would do nothing now.
    static QString noFrameHelp();
    static QString autoNeedsCaptureHelp();
    static QString autoWaitsHelp();

signals:
    void captureOnceRequested();
    void toggleAutoRequested();
    void autoCaptureIntervalChangeRequested(double seconds);
    void datasetUsesMLChangeRequested(bool value);
    void saveCardCropsChangeRequested(bool value);

private:
    void updateAvailability();

    double m_interval = 5;
    bool m_autoOn = false;
    bool m_canSave = false;
    bool m_canAutoCapture = false;
    QPushButton *m_auto = nullptr;
    QToolButton *m_decrease = nullptr;
    QLabel *m_intervalText = nullptr;
    QToolButton *m_increase = nullptr;
    QToolButton *m_captureOnce = nullptr;
    RectToggle *m_usesML = nullptr;
    RectToggle *m_cardCrops = nullptr;
};

} // namespace quorvel
