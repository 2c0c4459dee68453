// The Tracker tab's costs on the GUI thread for a long history of 10,000 sessions
// (about eight years of daily play over three models):
//  - FiltersAndTotals: one filtered list (period, type and model text all active)
//    and the Summary's totals over it;
//  - SeriesBuild: the six chart series from the filtered list;
//  - ChartsRebuild/paint:0: the series plus handing them to the six Qt charts;
//    /paint:1: the same and painting all six charts once;
//  - StoreInsert / StoreSave / StoreDelete: one write to a store that holds the
//    10,000 sessions (a file in a temporary folder), and StoreReload: reading them
//    all back;
//  - TabInsert / TabEdit / TabDelete / TabFilterChange: what the whole Tracker
//    tab (1100 x 800, shown) costs the GUI thread for one insert, edit or delete
//    through its commands, or one change of the model filter, until every
//    pending event has run (list, summary, charts and their repaint). One frame
//    is 16 ms.
//
//     tracker_bench                                  # offscreen
//     tracker_bench --benchmark_filter=Charts

#include "store/ObjectStore.h"
#include "tracker/GameTrackerFilters.h"
#include "tracker/TrackerSeries.h"
#include "tracker/TrackerTotals.h"
#include "tracker/GameTrackerModel.h"
#include "tracker/views/GameTrackerView.h"
#include "tracker/views/charts/TrackerChartsSection.h"

#include <QApplication>
#include <QChartView>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace quorvel;

namespace {

constexpr int sessionCount = 10'000;

QList<GameSession> history()
{
    QList<GameSession> sessions;
    const QDateTime start(QDate(2017, 6, 1), QTime(19, 0), Qt::UTC); // as the store gives them
    const QString models[] = {QStringLiteral("GTO v2"), QStringLiteral("Base rules"), QStringLiteral("exploit-7")};
    for (int i = 0; i < sessionCount; ++i) {
        GameSession session;
        session.date = start.addSecs(qint64(i) * 25'000);
        session.type = i % 4 == 0 ? GameSession::GameType::tournament : GameSession::GameType::cash;
        session.invested = 5 + (i * 37) % 400;
        session.cashOut = (i * 53) % 700;
        if (session.type == GameSession::GameType::tournament) {
            session.place = 1 + i % 90;
            session.entrants = 90;
            session.prizePlaces = 12;
        }
        if (i % 5)
            session.modelName = models[i % 3];
        sessions.append(session);
    }
    return sessions;
}

const QList<GameSession> &sessions()
{
    static const QList<GameSession> all = history();
    return all;
}

GameTrackerFilters activeFilters()
{
    GameTrackerFilters filters;
    filters.period = GameTrackerFilters::Period::all;
    filters.typeFilter = GameSession::GameType::cash;
    filters.modelFilter = QStringLiteral("gto");
    return filters;
}

const QDateTime now(QDate(2025, 6, 15), QTime(12, 0));

void BM_FiltersAndTotals(benchmark::State &state)
{
    // The type and the model text both active: every record's name is lower-cased.
    const GameTrackerFilters filters = activeFilters();
    qsizetype kept = 0;
    for (auto _ : state) {
        const QList<GameSession> shown = filters.filteredSessions(sessions(), now, QTimeZone::systemTimeZone());
        kept = shown.size();
        benchmark::DoNotOptimize(TrackerTotals::of(shown));
    }
    state.counters["kept"] = double(kept);
}

void BM_FiltersAndTotalsUnfiltered(benchmark::State &state)
{
    const GameTrackerFilters none;
    for (auto _ : state) {
        const QList<GameSession> kept = none.filteredSessions(sessions(), now, QTimeZone::systemTimeZone());
        benchmark::DoNotOptimize(TrackerTotals::of(kept));
    }
}

void BM_SeriesBuild(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(TrackerSeries::build(sessions(), QTimeZone::systemTimeZone()));
}

struct Charts {
    TrackerChartsSection section;
    Charts()
    {
        section.resize(1000, 480);
        section.show();
        QApplication::processEvents();
    }
    void paint()
    {
        for (int i = 0; i < 6; ++i) {
            QChartView *view = section.chartView(TrackerChartsSection::Chart(i));
            QImage image(view->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            view->render(&painter);
        }
    }
};

// state.range(0): 1 to paint the six charts after each rebuild.
void BM_ChartsRebuild(benchmark::State &state)
{
    Charts charts;
    int flip = 0;
    for (auto _ : state) {
        // Alternate between the whole history and a filtered one, so every rebuild changes the charts.
        const QList<GameSession> shown =
            flip++ % 2 ? sessions() : activeFilters().filteredSessions(sessions(), now, QTimeZone::systemTimeZone());
        charts.section.showSeries(TrackerSeries::build(shown, QTimeZone::systemTimeZone()));
        QApplication::processEvents();
        if (state.range(0))
            charts.paint();
    }
}

struct FullStore {
    QTemporaryDir dir;
    std::unique_ptr<ObjectStore> store;
    FullStore()
    {
        store = std::move(ObjectStore::open(dir.filePath(QStringLiteral("quorvel.sqlite"))).value());
        for (GameSession session : sessions())
            store->insertGameSession(session);
    }
};

FullStore &fullStore()
{
    static FullStore full;
    return full;
}

void BM_StoreInsert(benchmark::State &state)
{
    ObjectStore &store = *fullStore().store;
    GameSession session = sessions().front();
    for (auto _ : state) {
        session.id = 0;
        if (!store.insertGameSession(session))
            state.SkipWithError("insert failed");
        state.PauseTiming();
        store.deleteGameSession(session.id);
        state.ResumeTiming();
    }
}

void BM_StoreSave(benchmark::State &state)
{
    ObjectStore &store = *fullStore().store;
    GameSession session = *store.gameSession(store.gameSessions()->at(5000).id);
    for (auto _ : state) {
        session.cashOut += 1;
        if (!store.saveGameSession(session))
            state.SkipWithError("save failed");
    }
}

void BM_StoreDelete(benchmark::State &state)
{
    ObjectStore &store = *fullStore().store;
    GameSession session = sessions().front();
    for (auto _ : state) {
        state.PauseTiming();
        session.id = 0;
        store.insertGameSession(session);
        state.ResumeTiming();
        if (!store.deleteGameSession(session.id))
            state.SkipWithError("delete failed");
    }
}

void BM_StoreReload(benchmark::State &state)
{
    ObjectStore &store = *fullStore().store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.gameSessions());
}

struct FullTab {
    GameTrackerView view{fullStore().store.get()};
    FullTab()
    {
        view.model()->setClock([] { return now; }, QTimeZone::systemTimeZone());
        view.resize(1100, 800);
        view.show();
        QApplication::processEvents();
    }
    GameTrackerModel &model() { return *view.model(); }
};

FullTab &fullTab()
{
    static FullTab tab;
    return tab;
}

void BM_TabInsert(benchmark::State &state)
{
    FullTab &tab = fullTab();
    GameSession draft = sessions().at(5000);
    for (auto _ : state) {
        tab.model().insertSession(draft);
        QApplication::processEvents();
        state.PauseTiming();
        tab.model().deleteSelected();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["sessions"] = double(tab.model().allSessions().size());
}

void BM_TabEdit(benchmark::State &state)
{
    FullTab &tab = fullTab();
    const GameSession stored = tab.model().allSessions().at(5000);
    GameSession copy = stored;
    copy.id = 0;
    for (auto _ : state) {
        copy.cashOut += 1;
        copy.modelName = copy.modelName == QStringLiteral("GTO v3") ? QStringLiteral("GTO v2") : QStringLiteral("GTO v3");
        tab.model().applyEdit(copy, stored.id);
        QApplication::processEvents();
    }
    copy = stored;
    copy.id = 0;
    tab.model().applyEdit(copy, stored.id);
    QApplication::processEvents();
}

void BM_TabDelete(benchmark::State &state)
{
    FullTab &tab = fullTab();
    GameSession draft = sessions().at(5000);
    for (auto _ : state) {
        state.PauseTiming();
        tab.model().insertSession(draft);
        QApplication::processEvents();
        state.ResumeTiming();
        tab.model().deleteSelected();
        QApplication::processEvents();
    }
}

void BM_TabFilterChange(benchmark::State &state)
{
    FullTab &tab = fullTab();
    int flip = 0;
    for (auto _ : state) {
        tab.model().setModelFilter(flip++ % 2 ? QString() : QStringLiteral("gto"));
        QApplication::processEvents();
    }
    tab.model().setModelFilter(QString());
    QApplication::processEvents();
}

BENCHMARK(BM_FiltersAndTotals)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FiltersAndTotalsUnfiltered)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeriesBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartsRebuild)->ArgName("paint")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StoreReload)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabDelete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabFilterChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
