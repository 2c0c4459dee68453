/*
 * Checks the functions that turn sessions into chart rows: running bankroll, profit and ROI by
 * model, win rate and count per month and the spread of buy-ins, plus the thinning and axis ticks
 * used for drawing. The single builders are tested on small sets whose results can be worked out
 * by hand. `build`, which makes the series together, is then compared with those builders on a
 * mixed set. Months depend on the time zone passed in, and whole lists are compared, so the order
 * of rows counts as much as their values.
 */
#include "TrackerTestSupport.h"

#include "tracker/TrackerFormat.h"
#include "tracker/TrackerSeries.h"

#include <QTest>

using namespace quorvel;
using namespace quorvel::test;
using namespace quorvel::TrackerSeries;

class TestTrackerSeries : public QObject {
    Q_OBJECT

private slots:
    void bankrollRunsInDateOrder()
    {
        QVERIFY(bankrollSeries({}).isEmpty());
        // Given out of order: the later game comes second.
        const GameSession later = cashGame(40, 10, localTime(QStringLiteral("2024-05-02 10:00")));
        const GameSession earlier = cashGame(0, 10, localTime(QStringLiteral("2024-05-01 10:00")));
        const QList<BankrollRow> rows = bankrollSeries({later, earlier});
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].date, earlier.date);
        // The earlier game wins 10 and the later one loses 30, so the running total goes 10, then
        // -20.
        QCOMPARE(rows[0].bankroll, 10.0);
        QCOMPARE(rows[1].bankroll, -20.0);

        // Games of one moment keep their given order, also when others move.
        GameSession a = cashGame(0, 1, earlier.date);
        GameSession b = cashGame(0, 100, earlier.date);
        // The first total tells which of the two came first: 1 for `a`, 100 for `b`. An unstable
        // sort could swap them.
        QCOMPARE(bankrollSeries({later, a, b}).first().bankroll, 1.0);
        QCOMPARE(bankrollSeries({later, b, a}).first().bankroll, 100.0);
    }

    void modelKeysAndTheirOrder()
    {
        // Beta adds up to 1 + 7 = 8. The unset name and the empty one share a row, 3 + 4 = 7,
        // shown under a dash.
        QList<GameSession> games = records(QStringLiteral("c:0:5@alpha c:0:1@Beta c:0:2@Alpha c:0:3 c:0:4@ c:0:7@Beta"));
        // A name of two spaces is not trimmed here: it keeps a row of its own.
        games.append(named(cashGame(0, 8), QStringLiteral("  ")));
        // "é" composed and decomposed are one model.
        games.append(named(cashGame(0, 1), QStringLiteral("caf\u00e9")));
        games.append(named(cashGame(0, 2), QStringLiteral("cafe\u0301")));
        const QList<ModelProfitRow> rows = profitByModelSeries(games);
        // Rows follow character codes: the space, then capitals, then lower case, then the dash.
        // That is why "Beta" stands before "alpha".
        const QList<ModelProfitRow> expected{{QStringLiteral("  "), 8},  {QStringLiteral("Alpha"), 2},
                                             {QStringLiteral("Beta"), 8}, {QStringLiteral("alpha"), 5},
                                             {QStringLiteral("caf\u00e9"), 3}, {QStringLiteral("—"), 7}};
        QCOMPARE(rows, expected);
    }

    void winRateByMonth()
    {
        QList<GameSession> games;
        const auto at = [](const char *when) { return localTime(QString::fromLatin1(when)); };
        games << cashGame(10, 20, at("2024-01-03 12:00"))       // win
              << cashGame(10, 10, at("2024-01-04 12:00"))       // even: no win
              << tournament(3, 5, at("2024-01-05 12:00"))       // in the money
              << tournament(std::nullopt, 5, at("2024-01-06 12:00")) // unknown: no win
              << tournament(6, 5, at("2023-12-31 23:30"))       // December, out
              << cashGame(1, 0, at("2024-02-29 12:00"));
        const QList<MonthRateRow> rows = winRateByMonthSeries(games, berlin());
        // January has four games and two wins, the cash profit and place 3 of 5, so 2 / 4. The
        // even game and the unknown place stay in the count of games.
        const QList<MonthRateRow> expected{{QStringLiteral("2023-12"), 0.0},
                                           {QStringLiteral("2024-01"), 0.5},
                                           {QStringLiteral("2024-02"), 0.0}};
        QCOMPARE(rows, expected);
    }

    void monthsFollowTheTimeZone()
    {
        // 23:30 on 31 December in Berlin is still December there, January in Tokyo.
        const GameSession late = cashGame(1, 2, localTime(QStringLiteral("2023-12-31 23:30")));
        QCOMPARE(monthKey(late.date, berlin()), std::optional<QString>(QStringLiteral("2023-12")));
        // 23:30 in Berlin is 22:30 UTC and 07:30 on 1 January in Tokyo.
        QCOMPARE(monthKey(late.date, QTimeZone("Asia/Tokyo")), std::optional<QString>(QStringLiteral("2024-01")));
        QVERIFY(!monthKey(QDateTime(), berlin()));
        // The year is padded to four digits, which keeps the order of the keys as text the same as
        // their order in time.
        QCOMPARE(monthKey(localTime(QStringLiteral("0987-03-01 12:00")), berlin()),
                 std::optional<QString>(QStringLiteral("0987-03")));

        // A game half an hour after midnight, day after day across the summer-time
        // change: 1 April 00:30 is still 31 March in UTC, and in winter time.
        QList<GameSession> daily;
        for (int day = 0; day < 60; ++day)
            daily << cashGame(1, 2, localTime(QStringLiteral("2024-03-01 00:30")).addDays(day).toUTC());
        const QList<CountRow> perMonth = sessionsPerMonthSeries(daily, berlin());
        // 60 days from 1 March are the 31 of March and 29 of April. Months taken in UTC would put
        // the first game in February.
        const QList<CountRow> expected{{QStringLiteral("2024-03"), 31}, {QStringLiteral("2024-04"), 29}};
        QCOMPARE(perMonth, expected);
    }

    void roiByModel()
    {
        // "free" made a profit without investing, so its ratio has no base; it gets 0 and keeps
        // its row. b loses 50 of 100, so -0.5.
        const QList<ModelRoiRow> rows = roiByModelSeries(records(QStringLiteral(
            "c:0:50@free c:0:10@free c:100:150@a c:-20:0@a c:100:50@b")));
        // a: net 50 + 20 over 100 invested (the negative investment adds nothing).
        const QList<ModelRoiRow> expected{{QStringLiteral("a"), 0.7}, {QStringLiteral("b"), -0.5},
                                          {QStringLiteral("free"), 0.0}};
        QCOMPARE(rows, expected);
    }

    void buyInBuckets_data()
    {
        QTest::addColumn<double>("invested");
        QTest::addColumn<int>("bucket");
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("negative") << -3.0 << 0;
        // A bucket holds its lower edge and not its upper one: 4.99 is in bucket 0 and 5 in bucket
        // 1.
        QTest::newRow("just below 5") << 4.99 << 0;
        QTest::newRow("exactly 5") << 5.0 << 1;
        QTest::newRow("exactly 10") << 10.0 << 2;
        QTest::newRow("499.99") << 499.99 << 6;
        QTest::newRow("exactly 500") << 500.0 << 7;
        // The last bucket has no upper edge.
        QTest::newRow("huge") << 1e9 << 7;
    }

    void buyInBuckets()
    {
        QFETCH(double, invested);
        QFETCH(int, bucket);
        QCOMPARE(buyInBucket(invested), bucket);
        const QList<CountRow> rows = buyInDistributionSeries({cashGame(invested, 0)});
        // Empty buckets keep their rows, so the position in the list is the bucket number.
        QCOMPARE(rows.size(), 8);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(rows[i].count, i == bucket ? 1 : 0);
    }

    void buyInLabels()
    {
        QStringList labels;
        for (const CountRow &row : buyInDistributionSeries({}))
            labels << row.label;
        // Edges from ten on are whole and smaller ones have two decimals, with 0 as the exception;
        // "5.00–10" shows both forms.
        QCOMPARE(labels, (QStringList{"0–5.00", "5.00–10", "10–25", "25–50", "50–100", "100–250", "250–500", "≥500"}));
    }

    void buyInEdgeTexts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("thousands") << 2500.0 << "2k"; // %.0f rounds half to even
        QTest::newRow("exactly 1000") << 1000.0 << "1k";
        QTest::newRow("whole") << 999.4 << "999";
        QTest::newRow("ten") << 10.0 << "10";
        // The form is chosen before rounding: 9.999 is below ten, so it gets two decimals and
        // these round up to 10.00.
        QTest::newRow("below ten") << 9.999 << "10.00";
        QTest::newRow("small") << 0.5 << "0.50";
        QTest::newRow("zero") << 0.0 << "0";
        QTest::newRow("negative") << -4.0 << "0";
    }

    void buyInEdgeTexts()
    {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(inLocale(QStringLiteral("de_DE"), [=] { return TrackerFormat::formatBuyInEdge(amount); }), expected);
    }

    void noSessionsGiveEmptySeriesButEightBuckets()
    {
        const AllSeries all = build({}, berlin());
        QVERIFY(all.bankroll.isEmpty() && all.profitByModel.isEmpty() && all.winRateByMonth.isEmpty()
                && all.roiByModel.isEmpty() && all.sessionsPerMonth.isEmpty());
        QCOMPARE(all.buyInDistribution.size(), 8);
    }

    void buildSortsByDateAndMatchesTheSingleBuilders()
    {
        QList<GameSession> games;
        for (int i = 0; i < 40; ++i) {
            // The factors scatter dates and amounts but give the same games on each run. 13 and 90
            // share no factor, so the 40 games fall on 40 different days, out of order.
            GameSession game = cashGame(i % 9 * 7.5, (i * 37) % 50, localTime(QStringLiteral("2023-11-20 12:00")).addDays((i * 13) % 90));
            game.modelName = i % 3 ? QStringLiteral("m%1").arg(i % 4) : QString();
            // Places run from 0 to 6 with three paid, which covers wins, misses and a place of 0.
            if (i % 5 == 0) {
                game.type = GameSession::GameType::tournament;
                game.place = i % 7;
                game.prizePlaces = 3;
            }
            games << game;
        }
        const AllSeries all = build(games, berlin());
        QCOMPARE(all.bankroll, bankrollSeries(games));
        QVERIFY(std::is_sorted(all.bankroll.begin(), all.bankroll.end(),
                               [](const BankrollRow &a, const BankrollRow &b) { return a.date < b.date; }));
        QCOMPARE(all.profitByModel, profitByModelSeries(games));
        QCOMPARE(all.winRateByMonth, winRateByMonthSeries(games, berlin()));
        QCOMPARE(all.roiByModel, roiByModelSeries(games));
        QCOMPARE(all.buyInDistribution, buyInDistributionSeries(games));
        QCOMPARE(all.sessionsPerMonth, sessionsPerMonthSeries(games, berlin()));
        // The offsets stay below 90 days, so the last possible day is 17 February; 0, 13, 52 and
        // 78 touch the four months.
        QCOMPARE(all.sessionsPerMonth.size(), 4); // 2023-11 … 2024-02
    }

    void thinningKeepsTheShape()
    {
        QList<BankrollRow> rows;
        const QDateTime start = localTime(QStringLiteral("2024-01-01 00:00"));
        double total = 0;
        for (int i = 0; i < 10000; ++i) {
            // Small steps with one jump of 9000 and one drop of 20000. Highest and lowest value
            // therefore lie inside the list, where careless thinning would lose them.
            total += (i % 17 == 0 ? -40 : 3) + (i == 5000 ? 9000 : 0) - (i == 7000 ? 20000 : 0);
            rows.append({start.addSecs(i * 600), total});
        }
        const QList<BankrollRow> thin = thinnedForDrawing(rows, 300);
        // At most four rows for each of the 300 asked for.
        QVERIFY(thin.size() <= 1200);
        QCOMPARE(thin.front(), rows.front());
        QCOMPARE(thin.back(), rows.back());
        const auto byValue = [](const BankrollRow &a, const BankrollRow &b) { return a.bankroll < b.bankroll; };
        QCOMPARE(std::min_element(thin.begin(), thin.end(), byValue)->bankroll,
                 std::min_element(rows.begin(), rows.end(), byValue)->bankroll);
        QCOMPARE(std::max_element(thin.begin(), thin.end(), byValue)->bankroll,
                 std::max_element(rows.begin(), rows.end(), byValue)->bankroll);
        QVERIFY(std::is_sorted(thin.begin(), thin.end(),
                               [](const BankrollRow &a, const BankrollRow &b) { return a.date < b.date; }));
        // A list that is short enough already comes back unchanged.
        QCOMPARE(thinnedForDrawing(rows.mid(0, 100), 300), rows.mid(0, 100));
    }

    void axisTicks_data()
    {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<QList<double>>("expected");
        QTest::newRow("win rate") << 0.0 << 1.0 << QList<double>{0, 0.25, 0.5, 0.75, 1};
        // The range is stretched to include 0, and with a step of 0.2 it begins at -0.6, the first
        // multiple below -0.5.
        QTest::newRow("losses only, 0 included") << -0.5 << -0.1 << QList<double>{-0.6, -0.4, -0.2, 0};
        QTest::newRow("both sides") << -0.3 << 1.1 << QList<double>{-0.5, 0, 0.5, 1, 1.5};
        // A range of no width gives no step, so the axis falls back to 0 to 1.
        QTest::newRow("all zero") << 0.0 << 0.0 << QList<double>{0, 0.25, 0.5, 0.75, 1};
    }

    void axisTicks()
    {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(QList<double>, expected);
        // Qualified because inside the class the plain name means this slot, which hides the
        // function.
        const QList<double> ticks = TrackerSeries::axisTicks(low, high, 5);
        QCOMPARE(ticks.size(), expected.size());
        // Steps such as 0.2 are not exact in binary, hence the tolerance.
        for (qsizetype i = 0; i < ticks.size(); ++i)
            QVERIFY2(std::abs(ticks[i] - expected[i]) < 1e-9, qPrintable(QString::number(ticks[i])));
    }
};

QTEST_GUILESS_MAIN(TestTrackerSeries)
#include "test_tracker_series.moc"
