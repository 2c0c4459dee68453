#pragma once

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;
class QPushButton;
class QSlider;

namespace quorvel {

class LiveExportURLField;
class StatusDot;

// The inspector's "Live Export" card: the on/off switch, the destination URL,
// the period slider (1 to 60 s) with Apply/Save, the streaming status and the
// export's last error. It keeps no state: it shows what its owner sets and
// reports the user's edits and actions.
class ControlsLiveExportView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kPlaceholder = QStringLiteral("https://example.com/api/poker/state");

    // "5 s": the period truncated to whole seconds.
    static QString periodText(double seconds);
    // Streaming means the loop runs and export is switched on.
    static bool isStreaming(bool isRunning, bool isEnabled) { return isRunning && isEnabled; }

    explicit ControlsLiveExportView(QWidget *parent = nullptr);

    void setEnabledValue(bool enabled);
    void setUrlString(const QString &url);
    void setIntervalSeconds(double seconds);
    void setRunning(bool running);
    void setLastError(const std::optional<QString> &error);

    QString statusText() const;

signals:
    // The user flipped the switch; the owner stores the value, then reacts.
    void enabledChangeRequested(bool enabled);
    void urlStringChangeRequested(const QString &url);
    void intervalChangeRequested(double seconds);
    void applyRequested();

private:
    void updateStatus();
    void updateApply();

    bool m_enabled = false;
    bool m_running = false;
    double m_interval = 5;
    QCheckBox *m_switch = nullptr;
    LiveExportURLField *m_url = nullptr;
    QSlider *m_period = nullptr;
    QLabel *m_periodText = nullptr;
    QPushButton *m_apply = nullptr;
    StatusDot *m_dot = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_error = nullptr;
};

} // namespace quorvel
