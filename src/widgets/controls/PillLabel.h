#pragma once

#include <QColor>
#include <QLabel>

namespace quorvel {

// A short plain text on a rounded, tinted plate (the "none"/"detected" pills, the
// advice card's amount hint).
class PillLabel : public QLabel {
    Q_OBJECT
public:
    PillLabel(const QString &text, const QColor &textColor, const QColor &fill, int padX, int padY,
              QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
};

} // namespace quorvel
