#pragma once

#include "recognition/types/Rect.h"

#include <QToolButton>

class QLabel;

namespace quorvel {

// The small "info.circle" button beside a box: a click opens a popover titled
// "Coordinates" with the box's x, y, width and height to three decimals.
class AnnotatorRectInfoButton : public QToolButton {
    Q_OBJECT
public:
    explicit AnnotatorRectInfoButton(QWidget *parent = nullptr);

    // The owner passes the box's current rectangle on every refresh.
    void setRect(const Rect &rect);
    // "x=0.123", "y=…", "w=…", "h=…".
    static QStringList lines(const Rect &rect);
    QWidget *popover() const { return m_popover; }

private:
    void showPopover();

    Rect m_rect;
    QWidget *m_popover = nullptr;
    QLabel *m_values = nullptr;
};

} // namespace quorvel
