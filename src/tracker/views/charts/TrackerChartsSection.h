#pragma once

#include "tracker/TrackerSeries.h"

#include <QList>
#include <QStringList>
#include <QWidget>

class QChart;
class QChartView;
class QCategoryAxis;
class QLineSeries;
class QDateTimeAxis;
class QValueAxis;
class QBarSet;
class QGridLayout;
class QAbstractAxis;

namespace quorvel {

// The Charts section: the heading and a three-column grid of six small charts in
// cards, redrawn from the six series of the filtered sessions on every rebuild.
// The grid has three columns where three fit at their smallest width and fewer
// where they do not (the side menu open), rather than scrolling sideways.
// Category labels that would overlap are turned until they fit, else thinned to
// every second, third, … label; every bar tells its full name and value under
// the pointer. The bankroll line is green at and above zero and red below it.
// A chart out of sight takes its new series when it comes into view (scrolled
// to, moved up, the tab shown), so an edit costs only the charts one sees.
class TrackerChartsSection : public QWidget {
    Q_OBJECT
public:
    enum Chart { bankroll, profitByModel, winRateByMonth, roiByModel, buyInDistribution, sessionsPerMonth };
    static const QStringList &titles();
    static constexpr int chartHeight = 200;
    static constexpr int minimumColumnWidth = 240;

    explicit TrackerChartsSection(QWidget *parent = nullptr);

    void showSeries(const TrackerSeries::AllSeries &series);
    // Hands the charts now in view the series they have not shown yet; the
    // scrolling column around the section calls it when it scrolls.
    void showPendingInView();

    // A chart read back or drawn directly takes its pending series first.
    QChartView *chartView(Chart chart) const;
    // What a chart shows, read back from its series: the categories (all of them,
    // also those whose axis label is thinned out), the plotted values in order and,
    // for bars and points, the colour each one is drawn in (none for the
    // bankroll, whose line takes its colour from where it runs).
    QStringList categories(Chart chart) const
    {
        applyPending(chart);
        return m_labels.at(chart);
    }
    QList<double> plottedValues(Chart chart) const;
    QList<QColor> markColors(Chart chart) const;
    // The category labels the x axis shows now.
    QStringList shownLabels(Chart chart) const;
    // What the pointer over a bar shows: the category's full name and its value
    // ("GTO v2: 1,234.5"); empty for the two line charts.
    QString barToolTip(Chart chart, int index) const;

    // Three columns where they fit at their smallest width, else two or one.
    int columnCount() const { return m_columns; }
    static int columnsFor(int width);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Categories {
        QCategoryAxis *x = nullptr;
        QAbstractAxis *y = nullptr;
    };

    QWidget *makeCell(Chart chart, const QString &title);
    void buildBankroll();
    void buildSignedBars(Chart chart, QBarSet *&gains, QBarSet *&losses);
    void buildCountBars(Chart chart, const QColor &color, QBarSet *&set);
    void buildWinRate();

    void applyPending(Chart chart) const;
    void apply(Chart chart);
    void showBankroll(const QList<TrackerSeries::BankrollRow> &rows);
    void showSigned(Chart chart, QBarSet *gains, QBarSet *losses, const QStringList &labels,
                    const QList<double> &values, bool percent);
    void showCounts(Chart chart, QBarSet *set, const QList<TrackerSeries::CountRow> &rows);
    void showWinRate(const QList<TrackerSeries::MonthRateRow> &rows);

    void setCategories(Chart chart, const QStringList &labels);
    void showBarToolTip(Chart chart, bool entered, int index);
    void relabel(Chart chart);
    void updateBankrollPen();
    void restyle();
    void arrange(int columns);

    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cells;
    int m_columns = 0;
    QList<QChartView *> m_views;
    QList<QChart *> m_charts;
    QList<Categories> m_axes;
    QList<QStringList> m_labels;
    QList<int> m_labelStep;
    TrackerSeries::AllSeries m_series;
    QList<bool> m_pending;

    QLineSeries *m_bankrollLine = nullptr;
    QDateTimeAxis *m_bankrollX = nullptr;
    QValueAxis *m_bankrollY = nullptr;
    QBarSet *m_profitGains = nullptr;
    QBarSet *m_profitLosses = nullptr;
    QBarSet *m_roiGains = nullptr;
    QBarSet *m_roiLosses = nullptr;
    QBarSet *m_buyIns = nullptr;
    QBarSet *m_perMonth = nullptr;
    QLineSeries *m_winRateLine = nullptr;
};

} // namespace quorvel
