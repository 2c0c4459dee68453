#pragma once

#include <QObject>

class QWidget;

namespace quorvel {

// The desktop rule for the mouse wheel, for every screen at once: a slider,
// spin box or drop-down takes the wheel only once it has keyboard focus (a
// click or Tab gave it); otherwise the wheel passes to what holds it, so a
// scrolling panel scrolls past the control instead of changing its value. The
// controls lose Qt's wheel focus (Qt::WheelFocus becomes Qt::StrongFocus), since
// a wheel that gave them focus would reach them already focused. Scroll bars
// keep the wheel.
class WheelFocusGuard : public QObject {
    Q_OBJECT
public:
    // Watches every widget of the application from now on; a second call does
    // nothing. Call it right after the QApplication is made, before any widget.
    static void install();

    // A control the rule holds back (not a scroll bar).
    static bool isGuarded(const QObject *object);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit WheelFocusGuard(QObject *parent);
};

} // namespace quorvel
