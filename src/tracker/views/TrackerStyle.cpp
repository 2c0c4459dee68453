/*
 * Holds the colours, the plate and the chart settings that the tracker's widgets share. paintPlate
 * works on a caller's painter, while styleChart and styleAxis set up Qt Charts objects once per
 * call. An axis keeps the finished colours and font it is given, so styleAxis has to be called
 * again when the palette or the font changes.
 */
#include "tracker/views/TrackerStyle.h"

#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"

#include <QAbstractAxis>
#include <QChart>
#include <QGraphicsLayout>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>

namespace quorvel::TrackerStyle {

QColor gain(double opacity) { return InspectorStyle::green(opacity); }
QColor loss(double opacity) { return AppStyle::red(opacity); }

void paintPlate(QPainter &painter, const QRectF &rect, double radius, double fillOpacity, double strokeOpacity)
{
    // The caller's pen, brush and render hints come back at the restore below, so a plate can be
    // painted in the middle of other drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The half-pixel inset keeps a one-pixel outline, which is centred on the path, inside the
    // rectangle instead of being clipped at its edges.
    path.addRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    if (fillOpacity > 0)
        painter.fillPath(path, AppStyle::gray(fillOpacity));
    if (strokeOpacity > 0) {
        painter.setPen(QPen(AppStyle::gray(strokeOpacity), 1));
        painter.drawPath(path);
    }
    painter.restore();
}

void styleChart(QChart *chart)
{
    chart->setBackgroundVisible(false);
    chart->setPlotAreaBackgroundVisible(false);
    chart->legend()->hide();
    // Room above and beside the plot for the top and end axis labels.
    chart->setMargins(QMargins(0, 8, 6, 0));
    chart->setBackgroundRoundness(0);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale());
    chart->setAnimationOptions(QChart::NoAnimation);
    if (chart->layout())
        chart->layout()->setContentsMargins(0, 0, 0, 0);
}

void styleAxis(QAbstractAxis *axis, const QPalette &palette)
{
    axis->setLabelsFont(AppStyle::caption2());
    QColor text = palette.color(QPalette::WindowText);
    text.setAlphaF(0.75f);
    axis->setLabelsBrush(text);
    axis->setGridLinePen(QPen(AppStyle::gray(0.25), 1));
    axis->setLinePen(QPen(AppStyle::gray(0.4), 1));
    axis->setShadesVisible(false);
    axis->setTitleVisible(false);
}

} // namespace quorvel::TrackerStyle
