/*
 * Shows six charts from one set of series and fills each of them only when it is needed.
 * showSeries stores the data and marks every chart as pending; apply then fills a chart once it is
 * in view, or when a reading method such as chartView or plottedValues asks for it. The lists of
 * charts, views, axes, labels and pending flags are all indexed by the Chart value, so they must
 * stay in the same order. Changes of a plot area lead back to relabel and updateBankrollPen,
 * because label spacing and the bankroll gradient depend on pixels.
 */
#include "tracker/views/charts/TrackerChartsSection.h"

#include "tracker/TrackerFormat.h"
#include "tracker/views/TrackerStyle.h"
#include "widgets/controls/CardChrome.h"
#include "widgets/style/AppStyle.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCursor>
#include <QToolTip>
#include <QDateTimeAxis>
#include <QEvent>
#include <QResizeEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QLineSeries>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// Drawing the bankroll with one point per record would cost as much as the rest
// of the tab for a long history; slices about two pixels wide (four points
// each: first, lowest, highest, last) draw the same line in a chart of the
// grid. Every point costs again when the chart strokes the line and works out
// its outline for the pointer.
constexpr int bankrollSlices = 150;
constexpr int labelLimit = 90; // longest category label, in pixels, before it is elided

// As many decimals as the tick step needs: 0.25 steps read 0.25, not 0.3.
QString valueLabelFormat(const QList<double> &ticks)
{
    // The step is multiplied by 1, 10, 100 and so on until it is whole: 0.25 gives 0.25, 2.5, then
    // 25, so two decimals and the format "%.2f". The search ends at four decimals, and the
    // tolerance below allows for products that miss a whole number by a rounding error.
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
    int decimals = 0;
    while (decimals < 4) {
        const double scaled = step * std::pow(10.0, decimals);
        if (std::abs(scaled - std::round(scaled)) < 1e-6)
            break;
        ++decimals;
    }
    return QStringLiteral("%.%1f").arg(decimals);
}

// Whole-number ticks from 0 for counts: 0, 1, 2 … for small counts, round steps above.
QList<double> countTicks(int maximum)
{
    // A maximum of 0 still yields the ticks 0 and 1, so an empty chart keeps an axis with a real
    // range.
    if (maximum <= 4) {
        QList<double> ticks;
        for (int i = 0; i <= std::max(maximum, 1); ++i)
            ticks << i;
        return ticks;
    }
    QList<double> ticks = TrackerSeries::axisTicks(0, maximum, 5);
    // A step below 1 would put fractions on an axis of counts; one tick per whole number replaces
    // it.
    if (ticks.size() > 1 && ticks[1] - ticks[0] < 1) {
        ticks.clear();
        for (int i = 0; i <= maximum; ++i)
            ticks << i;
    }
    return ticks;
}

// The ticks must hold at least one value and be evenly spaced: the axis receives only the two ends
// and the count, and places the ticks between them itself.
void setValueTicks(QValueAxis *axis, const QList<double> &ticks)
{
    // An axis that keeps its ticks is left alone: any change of it lays out
    // the whole chart again.
    if (axis->min() == ticks.first() && axis->max() == ticks.last() && axis->tickCount() == int(ticks.size()))
        return;
    axis->setRange(ticks.first(), ticks.last());
    axis->setTickCount(int(ticks.size()));
    axis->setLabelFormat(valueLabelFormat(ticks));
}

// Percent labels at round values: "0%", "25%", … in the user's locale.
void setPercentTicks(QCategoryAxis *axis, const QList<double> &ticks)
{
    // The count is checked as well because a new axis without labels could already have the wanted
    // range and would then stay blank.
    if (axis->min() == ticks.first() && axis->max() == ticks.last() && axis->count() > 0)
        return;
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const double step = ticks.size() > 1 ? ticks[1] - ticks[0] : 1;
    // A category reaches from the end of the previous one to its own value. Starting one step
    // below the first tick gives the first category an extent too: for ticks 0, 0.25 … 1 it runs
    // from -0.25 to 0, with its label at 0. The old labels must be gone by now, as the start value
    // applies to the first category.
    axis->setStartValue(ticks.first() - step);
    axis->setRange(ticks.first(), ticks.last());
    QStringList seen;
    for (double tick : ticks) {
        const QString label = TrackerFormat::formatAxisPercent(tick);
        if (seen.contains(label))
            continue; // a category label names one value only
        seen << label;
        axis->append(label, tick);
    }
}

QCategoryAxis *makeCategoryAxis()
{
    auto *axis = new QCategoryAxis;
    // Labels sit on a category's end value, not in its middle, so the category that ends at i
    // names the bar or point at x = i.
    axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    axis->setGridLineVisible(false);
    return axis;
}

void setColors(QBarSet *set, const QColor &color)
{
    set->setColor(color);
    set->setBorderColor(color);
}

QBarSet *makeSet(const QString &name, const QColor &color)
{
    auto *set = new QBarSet(name);
    setColors(set, color);
    return set;
}

// Changes only the bars whose value changed; bars are added or removed at the
// end. Each change of a set makes the series lay its bars out again, so an
// edit that moves one month or one model costs one bar, not all of them.
void replaceValues(QBarSet *set, const QList<qreal> &values)
{
    // Only the overlap of old and new is compared. Going from 5, 0, 3 to 5, 2, 3, 1 replaces the
    // bar at index 1 and appends the last value; a shorter list first drops the surplus at the
    // end.
    const int kept = std::min(set->count(), int(values.size()));
    if (set->count() > kept)
        set->remove(kept, set->count() - kept);
    for (int i = 0; i < kept; ++i) {
        if (set->at(i) != values[i])
            set->replace(i, values[i]);
    }
    if (values.size() > kept)
        set->append(values.mid(kept));
}

// A line is handed its points only when they changed.
void replacePoints(QLineSeries *line, const QList<QPointF> &points)
{
    if (line->points() != points)
        line->replace(points);
}

} // namespace

// The order has to match the Chart values, because the constructor pairs titles and charts by
// index.
const QStringList &TrackerChartsSection::titles()
{
    static const QStringList all{QStringLiteral("Bankroll over time"), QStringLiteral("Profit by model"),
                                 QStringLiteral("Win rate by month"),  QStringLiteral("ROI by model"),
                                 QStringLiteral("Buy-in distribution"), QStringLiteral("Sessions per month")};
    return all;
}

TrackerChartsSection::TrackerChartsSection(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("chartsSection"));
    // Every per-chart list gets its entry before the builders run, since they write to m_axes by
    // index. A label step of 0 stands for labels that have not been laid out yet, which
    // setCategories relies on.
    for (int i = 0; i < 6; ++i) {
        auto *chart = new QChart;
        TrackerStyle::styleChart(chart);
        m_charts << chart;
        m_axes << Categories{};
        m_labels << QStringList();
        m_labelStep << 0;
        m_pending << false;
    }
    buildBankroll();
    buildSignedBars(profitByModel, m_profitGains, m_profitLosses);
    buildWinRate();
    buildSignedBars(roiByModel, m_roiGains, m_roiLosses);
    buildCountBars(buyInDistribution, AppStyle::blue(), m_buyIns);
    buildCountBars(sessionsPerMonth, AppStyle::purple(), m_perMonth);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(AppStyle::plainLabel(QStringLiteral("Charts"), AppStyle::headline()));
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    for (int i = 0; i < 6; ++i)
        m_cells << makeCell(Chart(i), titles().at(i));
    arrange(3);
    column->addLayout(m_grid);
    // Styling needs every series and bar set to exist, and it comes before the first data so that
    // relabel measures with the final axis font.
    restyle();
    // Empty series give each chart its ranges and ticks before real data arrives. The section is
    // not visible yet, so all six are filled at once.
    showSeries(TrackerSeries::build({}, QTimeZone::systemTimeZone()));
}

int TrackerChartsSection::columnsFor(int width)
{
    constexpr int spacing = 12;
    // n columns need n minimum widths and n - 1 gaps, so one extra gap is added to the width
    // before dividing. With a minimum of 300, for example, 924 pixels give 936 / 312 = 3 columns,
    // while 920 give 2.
    return std::clamp((width + spacing) / (minimumColumnWidth + spacing), 1, 3);
}

void TrackerChartsSection::arrange(int columns)
{
    if (columns == m_columns)
        return;
    m_columns = columns;
    // removeWidget only takes a cell out of the layout; the widget itself lives on and is added
    // again below at its new place.
    for (QWidget *cell : m_cells)
        m_grid->removeWidget(cell);
    // Columns no longer used lose their stretch, otherwise they would keep claiming a share of the
    // width while empty.
    for (int c = 0; c < 3; ++c)
        m_grid->setColumnStretch(c, c < columns ? 1 : 0);
    // Cells fill row by row: with two columns, cell 3 lands in row 1, column 1.
    for (int i = 0; i < m_cells.size(); ++i)
        m_grid->addWidget(m_cells[i], i / columns, i % columns);
}

void TrackerChartsSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The columns are settled first, since they affect which charts can be seen. The move and show
    // handlers check for waiting charts for the same reason: each of these events can bring some
    // into view.
    arrange(columnsFor(width()));
    showPendingInView();
}

void TrackerChartsSection::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    showPendingInView();
}

void TrackerChartsSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    showPendingInView();
}

// Must be called in Chart order, because each view is appended to m_views and later looked up by
// its chart. The view takes ownership of the QChart it is given.
QWidget *TrackerChartsSection::makeCell(Chart chart, const QString &title)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);
    stack->addWidget(AppStyle::plainLabel(title, AppStyle::subheadline()));
    auto *view = new QChartView(m_charts[chart]);
    view->setObjectName(QStringLiteral("chart%1").arg(int(chart)));
    view->setAccessibleName(title);
    view->setRenderHint(QPainter::Antialiasing);
    // Antialiased marks reach past the rectangles the scene reports as changed,
    // so a removed point or bar would leave a fragment behind: repaint the whole
    // (small) chart on every change.
    view->setViewportUpdateMode(QGraphicsView::FullViewportUpdate);
    view->setFixedHeight(chartHeight);
    view->setFrameShape(QFrame::NoFrame);
    view->setBackgroundBrush(Qt::NoBrush);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("background: transparent"));
    stack->addWidget(view);
    m_views << view;
    // No minimum width here: the section picks its column count from its own
    // width, so that every column gets at least the smallest width.
    return new CardChrome(content);
}

// ---- building ----

void TrackerChartsSection::buildBankroll()
{
    QChart *chart = m_charts[bankroll];
    m_bankrollLine = new QLineSeries;
    m_bankrollLine->setName(QStringLiteral("Bankroll"));
    // Qt Charts attaches an axis to a series only when both already belong to the same chart,
    // hence the add calls before each attachAxis here and in the other builders.
    chart->addSeries(m_bankrollLine);
    m_bankrollX = new QDateTimeAxis;
    m_bankrollX->setTickCount(4);
    m_bankrollX->setFormat(QLocale().dateFormat(QLocale::ShortFormat));
    chart->addAxis(m_bankrollX, Qt::AlignBottom);
    m_bankrollLine->attachAxis(m_bankrollX);
    m_bankrollY = new QValueAxis;
    chart->addAxis(m_bankrollY, Qt::AlignLeft);
    m_bankrollLine->attachAxis(m_bankrollY);
    // The pen's colour edge is a pixel position, so it has to be worked out again whenever the
    // plot is resized.
    connect(chart, &QChart::plotAreaChanged, this, &TrackerChartsSection::updateBankrollPen);
}

// Gains and losses are two stacked sets, so each model has one bar in one slot, coloured by its
// sign; showSigned puts 0 in the set that does not apply. The two references hand the new sets
// back to the caller's members.
void TrackerChartsSection::buildSignedBars(Chart which, QBarSet *&gains, QBarSet *&losses)
{
    QChart *chart = m_charts[which];
    auto *series = new QStackedBarSeries;
    gains = makeSet(QStringLiteral("Gain"), TrackerStyle::gain());
    losses = makeSet(QStringLiteral("Loss"), TrackerStyle::loss());
    series->append(gains);
    series->append(losses);
    chart->addSeries(series);
    connect(series, &QStackedBarSeries::hovered, this,
            [this, which](bool entered, int index) { showBarToolTip(which, entered, index); });
    QCategoryAxis *x = makeCategoryAxis();
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    // The ROI axis is a category axis because its labels are finished percent texts from
    // TrackerFormat, not numbers put through a format pattern. It is not made by makeCategoryAxis,
    // which would hide the horizontal grid lines. showSigned casts the axis according to this
    // choice.
    QAbstractAxis *y = nullptr;
    if (which == roiByModel)
        y = new QCategoryAxis;
    else
        y = new QValueAxis;
    if (auto *percent = qobject_cast<QCategoryAxis *>(y))
        percent->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    m_axes[which] = {x, y};
    connect(chart, &QChart::plotAreaChanged, this, [this, which] { relabel(which); });
}

void TrackerChartsSection::buildCountBars(Chart which, const QColor &color, QBarSet *&set)
{
    QChart *chart = m_charts[which];
    auto *series = new QBarSeries;
    set = makeSet(which == buyInDistribution ? QStringLiteral("Count") : QStringLiteral("Sessions"), color);
    series->append(set);
    chart->addSeries(series);
    connect(series, &QBarSeries::hovered, this,
            [this, which](bool entered, int index) { showBarToolTip(which, entered, index); });
    QCategoryAxis *x = makeCategoryAxis();
    chart->addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    m_axes[which] = {x, y};
    connect(chart, &QChart::plotAreaChanged, this, [this, which] { relabel(which); });
}

void TrackerChartsSection::buildWinRate()
{
    QChart *chart = m_charts[winRateByMonth];
    m_winRateLine = new QLineSeries;
    m_winRateLine->setName(QStringLiteral("Win rate"));
    m_winRateLine->setPointsVisible(true);
    m_winRateLine->setMarkerSize(6);
    chart->addSeries(m_winRateLine);
    QCategoryAxis *x = makeCategoryAxis();
    chart->addAxis(x, Qt::AlignBottom);
    m_winRateLine->attachAxis(x);
    auto *y = new QCategoryAxis;
    y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    chart->addAxis(y, Qt::AlignLeft);
    m_winRateLine->attachAxis(y);
    // A rate lies on a fixed scale from 0 to 1, so the ticks are set once here and showWinRate
    // leaves this axis alone.
    setPercentTicks(y, TrackerSeries::axisTicks(0, 1, 5));
    m_axes[winRateByMonth] = {x, y};
    connect(chart, &QChart::plotAreaChanged, this, [this] { relabel(winRateByMonth); });
}

// ---- showing ----

void TrackerChartsSection::showSeries(const TrackerSeries::AllSeries &series)
{
    // A copy is kept because charts out of view are filled later, possibly long after the caller's
    // data is gone. Marking all six is cheap: the replace helpers and axis checks skip whatever
    // has not changed.
    m_series = series;
    for (int i = 0; i < 6; ++i)
        m_pending[i] = true;
    showPendingInView();
}

void TrackerChartsSection::showPendingInView()
{
    for (int i = 0; i < 6; ++i) {
        // A section that is not laid out in a window yet shows everything at once.
        if (m_pending[i] && (!isVisible() || !m_views[i]->visibleRegion().isEmpty()))
            apply(Chart(i));
    }
}

QChartView *TrackerChartsSection::chartView(Chart chart) const
{
    // The chart is brought up to date before it is handed out, so a caller does not read the
    // previous data from a chart that is scrolled out of view.
    applyPending(chart);
    return m_views.at(chart);
}

// Lets the const reading methods trigger the delayed filling. The cast is valid as long as the
// section itself was not created as a const object.
void TrackerChartsSection::applyPending(Chart chart) const
{
    if (m_pending[chart])
        const_cast<TrackerChartsSection *>(this)->apply(chart);
}

void TrackerChartsSection::apply(Chart chart)
{
    // Cleared before the filling, so that a reading method called while the chart is changing does
    // not start apply a second time.
    m_pending[chart] = false;
    const TrackerSeries::AllSeries &series = m_series;
    QStringList labels;
    QList<double> values;
    // Labels and values are collected in one pass, so that index i means the same model in both
    // lists; the tooltip depends on that.
    const auto perModel = [&](const auto &rows, auto value) {
        for (const auto &row : rows) {
            labels << row.model;
            values << value(row);
        }
    };
    switch (chart) {
    case bankroll:
        showBankroll(series.bankroll);
        break;
    case profitByModel:
        perModel(series.profitByModel, [](const TrackerSeries::ModelProfitRow &row) { return row.profit; });
        showSigned(profitByModel, m_profitGains, m_profitLosses, labels, values, false);
        break;
    case winRateByMonth:
        showWinRate(series.winRateByMonth);
        break;
    case roiByModel:
        perModel(series.roiByModel, [](const TrackerSeries::ModelRoiRow &row) { return row.roi; });
        showSigned(roiByModel, m_roiGains, m_roiLosses, labels, values, true);
        break;
    case buyInDistribution:
        showCounts(buyInDistribution, m_buyIns, series.buyInDistribution);
        break;
    case sessionsPerMonth:
        showCounts(sessionsPerMonth, m_perMonth, series.sessionsPerMonth);
        break;
    }
}

void TrackerChartsSection::showBankroll(const QList<TrackerSeries::BankrollRow> &rows)
{
    const QList<TrackerSeries::BankrollRow> drawn = TrackerSeries::thinnedForDrawing(rows, bankrollSlices);
    QList<QPointF> points;
    points.reserve(drawn.size());
    // Both bounds start at 0, so the zero line is within the range even when the bankroll is only
    // positive or only negative.
    double low = 0;
    double high = 0;
    for (const auto &row : drawn) {
        // A date axis measures x in milliseconds since the epoch, so the points have to use the
        // same unit.
        points.append(QPointF(double(row.date.toMSecsSinceEpoch()), row.bankroll));
        low = std::min(low, row.bankroll);
        high = std::max(high, row.bankroll);
    }
    replacePoints(m_bankrollLine, points);
    QDateTime from;
    QDateTime to;
    // Without records the axis shows the last 30 days. Otherwise the ends come from the first and
    // last record, which requires the rows to be in date order.
    if (rows.isEmpty()) {
        to = QDateTime::currentDateTime();
        from = to.addDays(-30);
    } else {
        from = rows.front().date;
        to = rows.back().date;
        // A single record, or several at the same moment, would give a range of no width, so a day
        // is added on each side: one record on the 10th shows the 9th to the 11th.
        if (to <= from) {
            from = from.addDays(-1);
            to = to.addDays(1);
        }
    }
    if (m_bankrollX->min() != from || m_bankrollX->max() != to)
        m_bankrollX->setRange(from, to);
    setValueTicks(m_bankrollY, TrackerSeries::axisTicks(low, high, 5));
    m_labels[bankroll] = QStringList();
    // A new value range moves the zero line even when the plot area keeps its size and sends no
    // signal, so the pen is updated here, after the ranges are set.
    updateBankrollPen();
}

void TrackerChartsSection::showSigned(Chart which, QBarSet *gains, QBarSet *losses, const QStringList &labels,
                                      const QList<double> &values, bool percent)
{
    QList<qreal> up;
    QList<qreal> down;
    double low = 0;
    double high = 0;
    // For 120, -40 and 0 the gains become 120, 0, 0 and the losses 0, -40, 0, with bounds of -40
    // and 120. Zero counts as a gain, and both sets keep one entry per label so that their indexes
    // agree.
    for (double value : values) {
        up << (value >= 0 ? value : 0.0);
        down << (value < 0 ? value : 0.0);
        low = std::min(low, value);
        high = std::max(high, value);
    }
    replaceValues(gains, up);
    replaceValues(losses, down);
    const QList<double> ticks = TrackerSeries::axisTicks(low, high, 5);
    // The casts are unchecked: percent must be true exactly for the chart whose y axis
    // buildSignedBars made a category axis.
    if (percent)
        setPercentTicks(static_cast<QCategoryAxis *>(m_axes[which].y), ticks);
    else
        setValueTicks(static_cast<QValueAxis *>(m_axes[which].y), ticks);
    setCategories(which, labels);
}

void TrackerChartsSection::showCounts(Chart which, QBarSet *set, const QList<TrackerSeries::CountRow> &rows)
{
    QStringList labels;
    QList<qreal> counts;
    int maximum = 0;
    for (const auto &row : rows) {
        labels << row.label;
        counts << row.count;
        maximum = std::max(maximum, row.count);
    }
    replaceValues(set, counts);
    setValueTicks(static_cast<QValueAxis *>(m_axes[which].y), countTicks(maximum));
    setCategories(which, labels);
}

void TrackerChartsSection::showWinRate(const QList<TrackerSeries::MonthRateRow> &rows)
{
    QStringList labels;
    QList<QPointF> points;
    for (const auto &row : rows) {
        // The size of the label list before the append serves as x, so the first point is at 0,
        // the next at 1, matching the positions at which relabel places the labels.
        points.append(QPointF(double(labels.size()), row.rate));
        labels << row.label;
    }
    replacePoints(m_winRateLine, points);
    setCategories(winRateByMonth, labels);
}

void TrackerChartsSection::setCategories(Chart which, const QStringList &labels)
{
    // The same categories keep their axis as it is.
    if (labels == m_labels[which] && m_labelStep[which] > 0)
        return;
    m_labels[which] = labels;
    // relabel computes a step of at least 1, so 0 differs from it and forces the labels to be
    // rebuilt even when the spacing turns out the same.
    m_labelStep[which] = 0;
    m_axes[which].x->setStartValue(-1);
    // Half a slot is left on each side of the first and last mark: three labels give -0.5 to 2.5.
    // No labels are treated as one, which keeps the range from collapsing.
    m_axes[which].x->setRange(-0.5, std::max<double>(labels.size(), 1) - 0.5);
    relabel(which);
}

namespace {

// Labels elided to the limit that stay one per category: the axis keeps one
// category per label text, so two names that elide alike are cut in the middle
// instead, and if they still meet, told apart by invisible marks.
QStringList distinctElided(const QStringList &labels, const QFontMetrics &metrics, int limit)
{
    QStringList shown;
    shown.reserve(labels.size());
    for (const QString &label : labels) {
        QString text = metrics.elidedText(label, Qt::ElideRight, limit);
        if (shown.contains(text))
            text = metrics.elidedText(label, Qt::ElideMiddle, limit);
        // One more mark is added until the text is unique, so a third label that elides alike ends
        // up with two. The marks take no width and do not change what is seen.
        while (shown.contains(text))
            text += QChar(0x200B); // zero-width space
        shown << text;
    }
    return shown;
}

} // namespace

// Every label upright when they fit the plot's width; else every label turned
// (45°, then upright on its side) when that makes them fit; else every second,
// third, … label upright.
void TrackerChartsSection::relabel(Chart which)
{
    QCategoryAxis *axis = m_axes[which].x;
    if (!axis)
        return;
    const QStringList &labels = m_labels[which];
    const QFontMetrics metrics(axis->labelsFont());
    int widest = 0;
    // Widths are capped at the limit because longer labels are elided to it before they are shown.
    for (const QString &label : labels)
        widest = std::max(widest, std::min(metrics.horizontalAdvance(label), labelLimit));
    // The plot can have no width before its first layout; the floor of 1 keeps the slot above zero
    // for the division that follows.
    const double plotWidth = std::max(m_charts[which]->plotArea().width(), 1.0);
    const double slot = plotWidth / std::max<qsizetype>(labels.size(), 1);
    // The 8 pixels are the gap between neighbours. In a plot 300 wide, 12 labels have slots of 25;
    // with the widest at 60, 68 / 25 rounds up to 3, so upright labels would fit only at every
    // third place.
    int step = std::max(1, int(std::ceil((widest + 8) / slot)));
    int angle = 0;
    // A turned label needs room for its height, not its length. With a text height of 14, slots of
    // 25 pass the limit of 21 and all labels turn by 45°. With 18 labels the slot is 16.7, which
    // passes only the limit of 16, so they stand on their side. With 24 it is 12.5, and every
    // sixth label stays upright.
    if (step > 1 && slot >= 1.5 * metrics.height()) {
        step = 1;
        angle = -45;
    } else if (step > 1 && slot >= metrics.height() + 2) {
        step = 1;
        angle = -90;
    }
    // Resizing often leads to the same layout, and then the axis is not touched. This also ends
    // the cycle in which new labels change the plot area and its signal calls this method again.
    if (step == m_labelStep[which] && angle == axis->labelsAngle() && (axis->count() > 0) == !labels.isEmpty())
        return;
    // Stored before the axis is changed, so that a nested call caused by those changes already
    // compares with the new step.
    m_labelStep[which] = step;
    axis->setLabelsAngle(angle);
    for (const QString &label : axis->categoriesLabels())
        axis->remove(label);
    const QStringList shown = distinctElided(labels, metrics, labelLimit);
    // Skipped labels leave no shift: with a step of 3 the labels sit at 0, 3 and 6, each still
    // under its own mark, and the categories just reach further.
    for (qsizetype i = 0; i < labels.size(); i += step)
        axis->append(shown[i], double(i));
}

// Uses the stored label, not the one on the axis, so the tooltip shows the full name of a label
// that was elided or skipped. The two line charts and an index outside the labels or values give
// an empty text.
QString TrackerChartsSection::barToolTip(Chart which, int index) const
{
    applyPending(which);
    const QStringList &labels = m_labels.at(which);
    const QList<double> values = plottedValues(which);
    if (which == bankroll || which == winRateByMonth || index < 0 || index >= labels.size() || index >= values.size())
        return {};
    QString value;
    switch (which) {
    case profitByModel: value = TrackerFormat::formatMoney(values[index]); break;
    case roiByModel: value = TrackerFormat::formatPercent(values[index]); break;
    default: value = QString::number(qint64(std::llround(values[index]))); break;
    }
    return labels[index] + QStringLiteral(": ") + value;
}

void TrackerChartsSection::showBarToolTip(Chart which, bool entered, int index)
{
    if (!entered) {
        QToolTip::hideText();
        return;
    }
    // The cursor position is in screen coordinates, as QToolTip expects. An empty text from
    // barToolTip hides the tip.
    QToolTip::showText(QCursor::pos(), barToolTip(which, index), m_views[which]);
}

// The line is one colour above zero and another below: a hard-edged gradient
// whose edge sits on the zero line of the plot.
void TrackerChartsSection::updateBankrollPen()
{
    QChart *chart = m_charts[bankroll];
    const QRectF plot = chart->plotArea();
    // Finds the zero line in pixels from the top of the plot. For values from -50 to 150 in a plot
    // 200 high it is at 150, so the colour changes between 149.5 and 150.5; beyond its two ends a
    // gradient continues with the end colours.
    double zero = chart->mapToPosition(QPointF(0, 0), m_bankrollLine).y() - plot.top();
    // When the position cannot be computed, the edge moves to the bottom of the plot and the line
    // is drawn in the gain colour.
    if (!std::isfinite(zero))
        zero = plot.height();
    QLinearGradient gradient(0, zero - 0.5, 0, zero + 0.5);
    gradient.setColorAt(0, TrackerStyle::gain());
    gradient.setColorAt(1, TrackerStyle::loss());
    QPen pen(QBrush(gradient), 2);
    pen.setCapStyle(Qt::RoundCap);
    // Joins of a line this dense are below a pixel; round ones cost an arc each.
    pen.setJoinStyle(Qt::BevelJoin);
    m_bankrollLine->setPen(pen);
}

// Axes, pens and bar sets hold finished colours, not references to the palette, so all of them are
// set again on a palette or font change. The gradient pen is rebuilt last for the same reason.
void TrackerChartsSection::restyle()
{
    for (int i = 0; i < 6; ++i) {
        for (QAbstractAxis *axis : m_charts[i]->axes())
            TrackerStyle::styleAxis(axis, palette());
        if (m_axes[i].x)
            m_axes[i].x->setGridLineVisible(false);
    }
    QPen winPen(AppStyle::blue(), 2);
    m_winRateLine->setPen(winPen);
    m_winRateLine->setColor(AppStyle::blue());
    // The colours follow the palette (they are lighter on a dark one).
    for (QBarSet *set : {m_profitGains, m_roiGains})
        setColors(set, TrackerStyle::gain());
    for (QBarSet *set : {m_profitLosses, m_roiLosses})
        setColors(set, TrackerStyle::loss());
    setColors(m_buyIns, AppStyle::blue());
    setColors(m_perMonth, AppStyle::purple());
    updateBankrollPen();
}

void TrackerChartsSection::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange)
        restyle();
    QWidget::changeEvent(event);
}

// ---- reading back ----

QList<double> TrackerChartsSection::plottedValues(Chart which) const
{
    applyPending(which);
    QList<double> values;
    const auto points = [&values](const QLineSeries *line) {
        for (const QPointF &point : line->points())
            values << point.y();
    };
    const auto bars = [&values](const QBarSet *a, const QBarSet *b) {
        // One of the two stacked values is 0, so their sum is the signed value again: a gain of 0
        // and a loss of -40 give -40. Charts with a single set pass null for the second.
        for (int i = 0; i < a->count(); ++i)
            values << a->at(i) + (b ? b->at(i) : 0.0);
    };
    switch (which) {
    case bankroll: points(m_bankrollLine); break;
    case profitByModel: bars(m_profitGains, m_profitLosses); break;
    case winRateByMonth: points(m_winRateLine); break;
    case roiByModel: bars(m_roiGains, m_roiLosses); break;
    case buyInDistribution: bars(m_buyIns, nullptr); break;
    case sessionsPerMonth: bars(m_perMonth, nullptr); break;
    }
    return values;
}

QList<QColor> TrackerChartsSection::markColors(Chart which) const
{
    applyPending(which);
    QList<QColor> colors;
    const auto signedBars = [&colors](QBarSet *gains, QBarSet *losses) {
        // Follows the split made in showSigned: only a value below zero takes the loss colour, so
        // a bar of exactly 0 reports the gain colour.
        for (int i = 0; i < gains->count(); ++i)
            colors << (losses->at(i) < 0 ? losses->color() : gains->color());
    };
    switch (which) {
    case bankroll: // one line, coloured by its pen's gradient
        break;
    case profitByModel: signedBars(m_profitGains, m_profitLosses); break;
    case roiByModel: signedBars(m_roiGains, m_roiLosses); break;
    case winRateByMonth:
        for (qsizetype i = 0; i < m_winRateLine->count(); ++i)
            colors << m_winRateLine->color();
        break;
    case buyInDistribution:
        for (int i = 0; i < m_buyIns->count(); ++i)
            colors << m_buyIns->color();
        break;
    case sessionsPerMonth:
        for (int i = 0; i < m_perMonth->count(); ++i)
            colors << m_perMonth->color();
        break;
    }
    return colors;
}

// Returns the texts the axis really holds: long ones elided, some possibly with zero-width marks,
// and those skipped by relabel left out. The list can therefore be shorter than that of
// plottedValues.
QStringList TrackerChartsSection::shownLabels(Chart which) const
{
    applyPending(which);
    if (which == bankroll || !m_axes[which].x)
        return {};
    return m_axes[which].x->categoriesLabels();
}

} // namespace quorvel
