#pragma once

#include <QColor>
#include <QFont>

class QAbstractAxis;
class QChart;
class QPalette;
class QPainter;
class QRectF;
class QWidget;

namespace quorvel::TrackerStyle {

// What gains and losses are drawn in (money, badges, bars, the bankroll line).
QColor gain(double opacity = 1.0);
QColor loss(double opacity = 1.0);

// Fills and outlines a rounded plate (cards, tiles, field rows) in gray.
void paintPlate(QPainter &painter, const QRectF &rect, double radius, double fillOpacity, double strokeOpacity);

// Clear background, no legend or margins, axis texts and grid lines from
// `palette` and the application font, numbers in the user's locale.
void styleChart(QChart *chart);
// Axis labels in the small caption font and the palette's text colour, faint grid
// lines.
void styleAxis(QAbstractAxis *axis, const QPalette &palette);

} // namespace quorvel::TrackerStyle
