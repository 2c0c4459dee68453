/*
 * Checks the tracker's rules without a window: which sessions the filters let through, how totals
 * add up, how used model names are ranked and how amounts and dates are written. Most tests come
 * in pairs: a slot ending in _data fills a table, and QTest runs the slot of the same name once
 * per row, so column names and types must agree in both. Clock texts become moments through
 * localTime, and sessions come from cashGame or from the short text that records reads. Nothing is
 * kept between slots, so one can run alone.
 */
#include "TrackerTestSupport.h"

#include "tracker/GameTrackerFilters.h"
#include "tracker/TrackerFormat.h"
#include "tracker/TrackerTotals.h"
#include "tracker/UsedModels.h"

#include <QTest>

#include <cmath>

using namespace quorvel;
using namespace quorvel::test;
using Period = GameTrackerFilters::Period;

namespace {

QString localText(const std::optional<QDateTime> &date, const QTimeZone &zone)
{
    return date ? date->toTimeZone(zone).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString();
}

} // namespace

class TestTrackerRules : public QObject {
    Q_OBJECT

private slots:
    void periodsAreNamedByTheirMenuText()
    {
        QStringList texts;
        // One pass checks two things: each text leads back to its own period, and the gathered
        // texts show the order of allPeriods.
        for (Period period : GameTrackerFilters::allPeriods) {
            texts << GameTrackerFilters::rawText(period);
            QCOMPARE(GameTrackerFilters::periodFromRawText(texts.last()), std::optional(period));
        }
        QCOMPARE(texts, (QStringList{"All", "YTD", "Last 90d", "Last 30d"}));
        // The lookup is case-sensitive, so "ytd" names no period although "YTD" does.
        QVERIFY(!GameTrackerFilters::periodFromRawText(QStringLiteral("ytd")));
    }

    void periodStart_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("expected"); // local, empty for none
        QTest::newRow("all") << "All" << "2024-03-31 15:00:00" << QByteArray("Europe/Berlin") << QString();
        // January is in winter time and `now` in summer time, so the offset has to be the one
        // valid at the start of the year, not the one at `now`.
        QTest::newRow("ytd") << "YTD" << "2024-06-15 12:30:00" << QByteArray("Europe/Berlin")
                             << "2024-01-01 00:00:00";
        // New York is five hours behind UTC here. A year start taken at midnight UTC would show as
        // 19:00 on 31 December.
        QTest::newRow("ytd one second into the year")
            << "YTD" << "2025-01-01 00:00:01" << QByteArray("America/New_York") << "2025-01-01 00:00:00";
        // Summer time began on 31 March: the clock time stays, the offset changes.
        QTest::newRow("last 30 across summer time")
            << "Last 30d" << "2024-03-31 15:00:00" << QByteArray("Europe/Berlin") << "2024-03-01 15:00:00";
        // Counted back from 15 June: 15 days reach 31 May, 31 more 30 April, 30 more 31 March, and
        // the last 14 reach 17 March.
        QTest::newRow("last 90 across summer time")
            << "Last 90d" << "2024-06-15 12:00:00" << QByteArray("Europe/Berlin") << "2024-03-17 12:00:00";
        // 15 days back from 15 March is 29 February, and 15 more is the 14th; without the leap day
        // it would be the 13th.
        QTest::newRow("last 30 over a leap day")
            << "Last 30d" << "2024-03-15 08:00:00" << QByteArray("UTC") << "2024-02-14 08:00:00";
    }

    void periodStart()
    {
        QFETCH(QString, period);
        QFETCH(QString, now);
        QFETCH(QByteArray, zone);
        QFETCH(QString, expected);
        const QTimeZone timeZone(zone);
        // An ID missing from the system's time zone data gives an invalid zone; stopping here is
        // clearer than a wrong time further down.
        QVERIFY(timeZone.isValid());
        // The parsed period is dereferenced unchecked, so the table has to spell a menu text
        // exactly.
        const auto start = GameTrackerFilters::periodStart(*GameTrackerFilters::periodFromRawText(period),
                                                           localTime(now, timeZone), timeZone);
        QCOMPARE(localText(start, timeZone), expected);
    }

    void periodBoundaries_data()
    {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("played");
        QTest::addColumn<bool>("passes");
        QTest::newRow("a minute before 30 days") << "Last 30d" << "2024-03-31 15:00:00" << "2024-03-01 14:59:00" << false;
        // The bound is inclusive and keeps the time of day: a game at 15:00 is in, the one at
        // 14:59 above is out.
        QTest::newRow("exactly 30 days") << "Last 30d" << "2024-03-31 15:00:00" << "2024-03-01 15:00:00" << true;
        QTest::newRow("last minute of last year") << "YTD" << "2024-01-01 00:00:01" << "2023-12-31 23:59:00" << false;
        QTest::newRow("first second of the year") << "YTD" << "2024-01-01 00:00:01" << "2024-01-01 00:00:00" << true;
        // A period sets a lower bound and no upper one, so a game dated after `now` passes.
        QTest::newRow("in the future") << "Last 30d" << "2024-03-31 15:00:00" << "2030-01-01 00:00:00" << true;
        QTest::newRow("long ago, all") << "All" << "2024-03-31 15:00:00" << "1990-01-01 00:00:00" << true;
    }

    void periodBoundaries()
    {
        QFETCH(QString, period);
        QFETCH(QString, now);
        QFETCH(QString, played);
        QFETCH(bool, passes);
        GameTrackerFilters filters;
        filters.period = *GameTrackerFilters::periodFromRawText(period);
        const QList<GameSession> all{cashGame(1, 2, localTime(played))};
        // The list holds a single session and only the period is set, so the size tells whether
        // its date passed.
        QCOMPARE(filters.filteredSessions(all, localTime(now), berlin()).size(), passes ? 1 : 0);
    }

    void modelFilter_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("model"); // "<none>" for no name
        QTest::addColumn<bool>("passes");
        QTest::newRow("blank filter is off") << "   " << "<none>" << true;
        QTest::newRow("tabs are blank too") << "\t \t" << "<none>" << true;
        // A line break keeps the filter switched on, and "gto" contains none, so the session is
        // dropped.
        QTest::newRow("a line break is not blank") << "\n" << "gto" << false;
        // The text is searched for as typed, leading space included: " gto" occurs in "my gto" but
        // not in a bare "gto" below.
        QTest::newRow("typed space kept") << " gto" << "my gto" << true;
        QTest::newRow("typed space must match") << " gto" << "gto" << false;
        QTest::newRow("case ignored") << "GTO" << "deep gto v2" << true;
        QTest::newRow("no name never matches") << "GTO" << "<none>" << false;
        QTest::newRow("empty name never matches") << "x" << "" << false;
        QTest::newRow("umlaut case ignored") << "ÄRGER" << "ärger-net" << true;
    }

    void modelFilter()
    {
        QFETCH(QString, filter);
        QFETCH(QString, model);
        QFETCH(bool, passes);
        GameTrackerFilters filters;
        filters.modelFilter = filter;
        GameSession session = cashGame(1, 1);
        if (model != QLatin1String("<none>"))
            session.modelName = model;
        QCOMPARE(filters.matches(session, std::nullopt), passes);
    }

    void filtersCombineAndKeepTheOrder()
    {
        // The fields are type, invested and cash out, then place and prize places for a
        // tournament, with "-" for none and the model after "@". The invested amounts differ, so
        // they identify the sessions below.
        QList<GameSession> all = records(QStringLiteral("t:10:0:1:3@GTO c:5:9@gto t:20:0:-:-@base t:1:0:2:3@GTO"));
        GameTrackerFilters filters;
        filters.typeFilter = GameSession::GameType::tournament;
        const QDateTime now = localTime(QStringLiteral("2024-05-02 00:00"));
        QList<GameSession> kept = filters.filteredSessions(all, now, berlin());
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept[0].invested, 10.0);
        QCOMPARE(kept[1].invested, 20.0);
        QCOMPARE(kept[2].invested, 1.0);
        // "gt" is found in both GTO names whatever their case. The cash game has such a name too,
        // but the type filter still keeps it out.
        filters.modelFilter = QStringLiteral("gt");
        kept = filters.filteredSessions(all, now, berlin());
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept[1].invested, 1.0);
    }

    void totals_data()
    {
        QTest::addColumn<QString>("sessions");
        QTest::addColumn<double>("profit");
        QTest::addColumn<double>("invested");
        QTest::addColumn<double>("roi");     // NaN: none
        QTest::addColumn<double>("itmRate"); // NaN: none
        // A double column cannot hold an empty optional, so NaN stands for it.
        const double none = std::nan("");
        QTest::newRow("nothing") << "" << 0.0 << 0.0 << none << none;
        QTest::newRow("cash only") << "c:100:250 c:50:0" << 100.0 << 150.0 << 100.0 / 150.0 << none;
        // Profit is 20 - 10 = 10 over 20 invested. The tournament without a place still counts as
        // played, so one of two is in the money.
        QTest::newRow("one in the money, one without place") << "t:10:30:2:3 t:10:0:-:3" << 10.0 << 20.0 << 0.5 << 0.5;
        // Place 4 misses the three paid places and place 0 is no real place, so one of three is in
        // the money.
        QTest::newRow("bubble and winner") << "t:10:0:4:3 t:10:100:1:3 t:10:0:0:3" << 70.0 << 30.0 << 70.0 / 30.0
                                           << 1.0 / 3.0;
        // Profit is 40 + 10 = 50, as a negative investment still counts in cash out minus
        // invested. It adds nothing to the invested total, and with 0 there the ratio has no base.
        QTest::newRow("nothing invested") << "c:0:40 c:-10:0" << 50.0 << 0.0 << none << none;
        QTest::newRow("negative investment") << "c:-50:0" << 50.0 << 0.0 << none << none;
        // The base is 100 and not 50: the negative amount is left out, not subtracted.
        QTest::newRow("negative beside positive") << "c:-50:0 c:100:100" << 50.0 << 100.0 << 0.5 << none;
    }

    void totals()
    {
        QFETCH(QString, sessions);
        QFETCH(double, profit);
        QFETCH(double, invested);
        QFETCH(double, roi);
        QFETCH(double, itmRate);
        const TrackerTotals totals = TrackerTotals::of(records(sessions));
        QCOMPARE(totals.totalProfit, profit);
        QCOMPARE(totals.totalInvested, invested);
        // Presence is compared first; a mismatch ends the test here, and the value is read only
        // when there is one.
        QCOMPARE(totals.roi.has_value(), !std::isnan(roi));
        if (totals.roi)
            QCOMPARE(*totals.roi, roi);
        QCOMPARE(totals.itmRate.has_value(), !std::isnan(itmRate));
        if (totals.itmRate)
            QCOMPARE(*totals.itmRate, itmRate);
    }

    void usedModelsByUseThenName()
    {
        const QList<GameSession> all = records(QStringLiteral("c:1:1@GTO c:1:1@gto c:1:1@Base c:1:1@base c:1:1@GTO "
                                                              "c:1:1@ c:1:1"));
        // Names are trimmed before they are counted, so " GTO " and "GTO" are two uses of one
        // model and come first. The empty, missing and blank names are not listed.
        QList<GameSession> padded = all;
        padded[0].modelName = QStringLiteral(" GTO ");
        padded[3].modelName = QStringLiteral("base\n");
        padded.append(named(cashGame(1, 1), QStringLiteral("  \t")));
        const QStringList models = usedModels(padded);
        QCOMPARE(models.size(), 4);
        QCOMPARE(models.first(), QStringLiteral("GTO"));
        // Base and base tie on count and lower-cased text; gto comes after them.
        QCOMPARE(QSet<QString>(models.begin() + 1, models.begin() + 3), (QSet<QString>{"Base", "base"}));
        QCOMPARE(models.last(), QStringLiteral("gto"));
        QCOMPARE(usedModels(padded), models); // the tie is broken the same way every time
    }

    void formatMoney_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped en") << 1234.5 << "en_US" << "1,234.5";
        QTest::newRow("grouped de") << 1234.5 << "de_DE" << "1.234,5";
        QTest::newRow("negative rounded") << -1234.567 << "en_US" << "-1,234.57";
        QTest::newRow("negative de") << -1234.567 << "de_DE" << "-1.234,57";
        QTest::newRow("zero") << 0.0 << "en_US" << "0";
        // A true zero loses its sign, while a small loss that rounds to zero, two rows down, keeps
        // it.
        QTest::newRow("negative zero has no sign") << -0.0 << "en_US" << "0";
        QTest::newRow("rounds up to whole") << 2.999 << "en_US" << "3";
        QTest::newRow("tiny loss keeps its sign") << -0.001 << "en_US" << "-0";
        // 0.125 is exact in binary, so this is a real tie and goes to the even digit: 0.12, and
        // 0.38 for 0.375 below.
        QTest::newRow("tie to even, down") << 0.125 << "en_US" << "0.12";
        QTest::newRow("tie to even, up") << 0.375 << "en_US" << "0.38";
        // The decimal the user typed is a tie, whatever its binary neighbour is.
        QTest::newRow("decimal tie") << 1.005 << "en_US" << "1";
        // In binary 2.675 lies just below the tie and would round to 2,67; taken as a decimal it
        // goes to the even 8.
        QTest::newRow("decimal tie up") << 2.675 << "de_DE" << "2,68";
        // Grouping has to follow rounding, because the carry adds a fourth digit before the point.
        QTest::newRow("carry into thousands") << 999.999 << "en_US" << "1,000";
        QTest::newRow("millions") << 12345678.9 << "de_DE" << "12.345.678,9";
        QTest::newRow("beyond 64 bits") << 1e20 << "en_US" << "100,000,000,000,000,000,000";
    }

    void formatMoney()
    {
        QFETCH(double, amount);
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(TrackerFormat::formatMoney(amount, QLocale(locale)), expected);
    }

    void formatPercentIgnoresTheLocale_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one decimal") << 0.125 << "12.5%";
        QTest::newRow("negative") << -0.5 << "-50.0%";
        QTest::newRow("zero") << 0.0 << "0.0%";
        // 1234.56 is rounded to one decimal and gets no thousands separator.
        QTest::newRow("large") << 12.3456 << "1234.6%";
    }

    void formatPercentIgnoresTheLocale()
    {
        QFETCH(double, fraction);
        QFETCH(QString, expected);
        // de_DE writes a decimal comma, so a formatter that followed the default locale would fail
        // here.
        QCOMPARE(inLocale(QStringLiteral("de_DE"), [=] { return TrackerFormat::formatPercent(fraction); }), expected);
    }

    void mediumDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << "en_US" << "Mar 5, 2024";
        QTest::newRow("de_DE") << "de_DE" << "5. März 2024";
    }

    void mediumDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(TrackerFormat::formatMediumDate(QDate(2024, 3, 5), QLocale(locale)), expected);
    }
};

QTEST_GUILESS_MAIN(TestTrackerRules)
#include "test_tracker_rules.moc"
