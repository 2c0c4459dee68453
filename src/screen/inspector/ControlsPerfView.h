#pragma once

#include <QWidget>

class QLabel;

namespace quorvel {

// The inspector's "Performance" card: the machine's CPU load as a whole
// percentage beside a GPU tile that has no figure.
class ControlsPerfView : public QWidget {
    Q_OBJECT
public:
    // cpuUsage × 100 without decimals and a percent sign: 0.374 → "37%".
    static QString cpuText(double cpuUsage);

    explicit ControlsPerfView(QWidget *parent = nullptr);

    void setCpuUsage(double cpuUsage);
    QString shownCpuText() const;
    QString shownGpuText() const;

private:
    QLabel *m_cpu = nullptr;
    QLabel *m_gpu = nullptr;
};

} // namespace quorvel
