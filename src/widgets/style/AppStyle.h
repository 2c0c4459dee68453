#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>

namespace quorvel::AppStyle {

// The named colours every screen draws with. Each one is derived from the
// application palette at the moment it is asked for, so the screens read well
// on light and dark desktops alike: text and neutral tones are mixed from the
// palette's window and text colours, the accent is its highlight, and the
// status colours take their lighter dark-appearance variants on a dark palette.
// Widgets made after a palette change pick the new colours up; painters that ask
// at paint time follow at once.
QColor black(double opacity = 1.0); // ink on card faces, which stay light
QColor red(double opacity = 1.0);
QColor gray(double opacity = 1.0);
QColor orange(double opacity = 1.0);
QColor green(double opacity = 1.0);
QColor yellow(double opacity = 1.0);
QColor accent(double opacity = 1.0);
// The Annotator's box colours besides red, orange and green: token boxes and
// stack highlights blue, board cards purple.
QColor blue(double opacity = 1.0);
QColor purple(double opacity = 1.0);
// The secondary and primary label colours.
QColor secondary();
QColor primary();

// Whether `palette` is a dark one (its window darker than its text); by default
// the application's.
bool isDark(const QPalette &palette);
bool isDark();
// `a` moved toward `b` by `t` (0…1), channel by channel, alpha included.
QColor mix(const QColor &a, const QColor &b, double t);

// WCAG contrast ratio of two opaque colours (1…21); alpha is ignored.
double contrastRatio(const QColor &a, const QColor &b);
// `color` moved toward black or white, whichever sets it further apart from
// `against`, just far enough to reach `ratio` (4.5 for text, 3 for icons and
// shapes); unchanged when it already does. Opaque; its hue is kept as far as
// the ratio allows.
QColor withContrast(const QColor &color, const QColor &against, double ratio);
// Text on a filled shape of `fill`: white where it reads at 4.5:1, else black.
QColor inkOn(const QColor &fill);

// Text styles, relative to the application font.
QFont caption();
QFont caption2();
QFont subheadline();
QFont headline();
QFont title2();
QFont title3();
QFont monospacedDigits(const QFont &base);

} // namespace quorvel::AppStyle

class QLabel;
class QWidget;

namespace quorvel::AppStyle {

// A plain-text label (text read from the screen is never taken for markup) in
// `font`, coloured `color` when it is valid.
QLabel *plainLabel(const QString &text, const QFont &font, const QColor &color = QColor(), QWidget *parent = nullptr);
// Sets a label's text colour.
void setTextColor(QLabel *label, const QColor &color);

} // namespace quorvel::AppStyle
