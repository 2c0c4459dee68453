#pragma once

#include <QPoint>

class QWidget;

namespace quorvel::test {

// Turns the mouse wheel over `widget` at `at` (its centre when null) by
// `notches` (negative: towards the user, which scrolls down), the way the
// window system delivers it: a spontaneous wheel event to the widget's window,
// which hands it to the widget under the pointer. Qt then gives wheel focus and
// offers the event to the parents in turn, as for a real mouse; an event sent
// straight to the widget would skip both.
void turnWheel(QWidget *widget, int notches, QPoint at = QPoint());

} // namespace quorvel::test
