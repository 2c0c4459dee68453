#pragma once

#include <QColor>
#include <QFont>

namespace quorvel::AppStyle {

// The few named colours the Session screen's cards use, so the pure readers
// (badge, tile) and the painters agree on them.
QColor black(double opacity = 1.0);
QColor red(double opacity = 1.0);
QColor gray(double opacity = 1.0);
QColor orange(double opacity = 1.0);
QColor accent(double opacity = 1.0);
// The Annotator's box colours besides red, orange and green: token boxes and
// stack highlights blue, board cards purple.
QColor blue(double opacity = 1.0);
QColor purple(double opacity = 1.0);
// The secondary and primary label colours.
QColor secondary();
QColor primary();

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
