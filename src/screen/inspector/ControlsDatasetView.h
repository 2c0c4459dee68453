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
    void setAutoCaptureInterval(double seconds);
    void setDatasetUsesML(bool value);
    void setSaveCardCrops(bool value);

    RectToggle *usesMLToggle() const { return m_usesML; }
    RectToggle *cardCropsToggle() const { return m_cardCrops; }

signals:
    void captureOnceRequested();
    void toggleAutoRequested();
    void autoCaptureIntervalChangeRequested(double seconds);
    void datasetUsesMLChangeRequested(bool value);
    void saveCardCropsChangeRequested(bool value);

private:
    double m_interval = 5;
    QPushButton *m_auto = nullptr;
    QToolButton *m_decrease = nullptr;
    QLabel *m_intervalText = nullptr;
    QToolButton *m_increase = nullptr;
    QToolButton *m_captureOnce = nullptr;
    RectToggle *m_usesML = nullptr;
    RectToggle *m_cardCrops = nullptr;
};

} // namespace quorvel
