#pragma once

#include <QFrame>

namespace quorvel {

// A panel set a little apart from the window behind it: a rounded rectangle
// (radius 8) filled with the window colour moved slightly towards the text
// colour, so it reads as a raised surface in light and dark palettes alike.
// Holds whatever layout its owner gives it.
class MaterialCard : public QFrame {
    Q_OBJECT
public:
    explicit MaterialCard(QWidget *parent = nullptr);

    // The fill for a palette: Window blended 6 % towards WindowText.
    static QColor fillColor(const QPalette &palette);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quorvel
