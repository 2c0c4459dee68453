#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

namespace quorvel::InspectorStyle {

// Colours the inspector panels add to the Session screen's own.
QColor green(double opacity = 1.0);
QColor yellow(double opacity = 1.0);

// A filled ("prominent") push button in `tint` with white text.
void makeProminent(QAbstractButton *button, const QColor &tint);

// The persisted open/closed flag of an inspector panel's Advanced section;
// absent means collapsed.
bool advancedCollapsed(const QString &key);
void setAdvancedCollapsed(const QString &key, bool collapsed);

} // namespace quorvel::InspectorStyle
