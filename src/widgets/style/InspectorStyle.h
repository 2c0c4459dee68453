#pragma once

#include <QColor>
#include <QString>

class QAbstractButton;

namespace quorvel::InspectorStyle {

// Colours the inspector panels add to the Session screen's own.
QColor green(double opacity = 1.0);
QColor yellow(double opacity = 1.0);

// A filled ("prominent") push button in `tint` with white text. The fill is
// `tint` deepened where white on it would be hard to read (the dark palette's
// light status colours, a pale highlight); the button's "tint" property keeps
// the colour asked for.
void makeProminent(QAbstractButton *button, const QColor &tint);
// The fill a prominent button of `tint` gets: white text on it reads at 4.5:1.
QColor prominentFill(const QColor &tint);

// The persisted open/closed flag of an inspector panel's Advanced section;
// absent means collapsed.
bool advancedCollapsed(const QString &key);
void setAdvancedCollapsed(const QString &key, bool collapsed);

} // namespace quorvel::InspectorStyle
