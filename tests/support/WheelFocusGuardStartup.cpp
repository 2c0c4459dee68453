// Widget tests meet the mouse wheel as the application does: the guard is set
// up as the test's QApplication is made, before the test builds any widget.
// quorvel_add_test compiles this file into every test that links the widgets.

#include "widgets/controls/WheelFocusGuard.h"

#include <QCoreApplication>

namespace {

void installWheelFocusGuard()
{
    quorvel::WheelFocusGuard::install();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWheelFocusGuard)
