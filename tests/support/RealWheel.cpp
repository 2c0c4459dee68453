#include "support/RealWheel.h"

#include <QCoreApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

// QCoreApplication names this function its friend so that Qt's own event
// sources can send events as the window system does ("spontaneous"); the
// widgets library keeps its copy to itself, so the tests define their own.
bool qt_sendSpontaneousEvent(QObject *receiver, QEvent *event)
{
    return QCoreApplication::sendSpontaneousEvent(receiver, event);
}

namespace quorvel::test {

void turnWheel(QWidget *widget, int notches, QPoint at)
{
    QWidget *top = widget->window();
    QWindow *window = top->windowHandle();
    if (!window)
        qFatal("turnWheel: %s has no window", qPrintable(top->objectName()));
    const QPoint local = at.isNull() ? widget->rect().center() : at;
    const QPointF inWindow = widget->mapTo(top, local);
    const QPointF global = widget->mapToGlobal(local);
    QWheelEvent event(inWindow, global, QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    qt_sendSpontaneousEvent(window, &event);
}

} // namespace quorvel::test
