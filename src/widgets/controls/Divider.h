#pragma once

#include <QWidget>

namespace quorvel {

// A one-pixel separator line, faint on light and dark palettes alike (a sunken
// frame line glares on a dark desktop).
class Divider : public QWidget {
    Q_OBJECT
public:
    explicit Divider(Qt::Orientation orientation, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
