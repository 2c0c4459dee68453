#pragma once

#include <QFrame>

namespace quorvel {

// A rounded plate behind a group of controls: a faint gray fill and a thin gray
// outline, both taken from the palette, so the group reads as one on light and
// dark windows alike. The region tiles and the rectangle editor's rows use it.
class Plate : public QFrame {
    Q_OBJECT
public:
    explicit Plate(QWidget *parent = nullptr, double radius = 8, double fillOpacity = 0.06,
                   double strokeOpacity = 0.2);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    double m_fillOpacity;
    double m_strokeOpacity;
};

} // namespace quorvel
