#pragma once

#include <QCheckBox>

namespace quorvel {

// An on/off switch drawn as a rounded track with a knob (green while on);
// behaves as a check box without a label.
class ToggleSwitch : public QCheckBox {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};

} // namespace quorvel
