#include "widgets/controls/WheelFocusGuard.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QScrollBar>

namespace quorvel {

WheelFocusGuard::WheelFocusGuard(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("wheelFocusGuard"));
}

void WheelFocusGuard::install()
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || application->findChild<WheelFocusGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    application->installEventFilter(new WheelFocusGuard(application));
}

bool WheelFocusGuard::isGuarded(const QObject *object)
{
    if (!object || !object->isWidgetType() || qobject_cast<const QScrollBar *>(object))
        return false;
    return qobject_cast<const QAbstractSlider *>(object) || qobject_cast<const QAbstractSpinBox *>(object)
        || qobject_cast<const QComboBox *>(object);
}

bool WheelFocusGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Polish:
        // Before the control is first shown: Qt hands the focus to a widget with
        // wheel focus before the wheel event reaches any filter.
        if (isGuarded(watched)) {
            auto *control = static_cast<QWidget *>(watched);
            if (control->focusPolicy() == Qt::WheelFocus)
                control->setFocusPolicy(Qt::StrongFocus);
        }
        break;
    case QEvent::Wheel:
        if (isGuarded(watched) && !static_cast<QWidget *>(watched)->hasFocus()) {
            // Ignored and filtered: the application offers the event to the
            // parents in turn, the first of them a scrolling panel's viewport.
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorvel
