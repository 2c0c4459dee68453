/*
 * Turns session records into the chart rows: a running bankroll, sums per model, counts and win
 * rates per month, and buy-in buckets. build() sorts the records once and passes that list to each
 * series; both monthly series read one shared set of tallies. Dates go through MonthKeys into
 * monthTallies, while model names go through perModel and modelKey. No state outlives a call,
 * since the offset cache belongs to a local MonthKeys. thinnedForDrawing and axisTicks work on
 * finished figures, and the thinning needs its rows in date order.
 */
#include "tracker/TrackerSeries.h"

#include "tracker/TrackerFormat.h"
#include "tracker/TrackerText.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace quorvel::TrackerSeries {

namespace {

// Gives the maps code-point order, so walking a KeyMap already yields the rows in their final
// order.
struct CodePointOrder {
    bool operator()(const QString &a, const QString &b) const { return TrackerText::codePointLess(a, b); }
};

template <class Value>
using KeyMap = std::map<QString, Value, CodePointOrder>;

// The zero padding makes text order equal calendar order for four-digit years: March 2024 gives
// "2024-03", which sorts before "2024-10".
QString monthText(int year, int month)
{
    return QStringLiteral("%1-%2").arg(year, 4, 10, QLatin1Char('0')).arg(month, 2, 10, QLatin1Char('0'));
}

bool isWin(const GameSession &session)
{
    // The same in-the-money test as in TrackerTotals::of, so the monthly rate and the summary
    // agree on tournaments.
    if (session.type == GameSession::GameType::tournament)
        return session.isITM() == true;
    // Strictly greater: a cash game with 100 in and 100 out is no win, yet still counts in its
    // month's total.
    return session.cashOut > session.invested;
}

// Month keys of many records. Converting each date into the time zone is the
// costly step, so the zone's offset is looked up once per stretch between two of
// its transitions (daylight-saving changes) and the local date is then plain
// arithmetic.
class MonthKeys {
public:
    explicit MonthKeys(const QTimeZone &timeZone) : m_timeZone(timeZone) {}

    // Dates that arrive in order reuse both the cached offset and the last key text; dates in any
    // other order give the same keys, only with more lookups.
    std::optional<QString> of(const QDateTime &date)
    {
        if (!date.isValid())
            return std::nullopt;
        const qint64 msecs = date.toMSecsSinceEpoch();
        // The cached range starts out empty (0 to 0), so the first call looks the offset up.
        if (!(msecs >= m_from && msecs < m_until))
            lookUpOffset(msecs);
        // Shifting by the offset and reading the result as UTC yields the local calendar day:
        // 23:30 UTC on January 31 at +3600 seconds becomes 00:30 on February 1, so the key is
        // February's.
        const QDate day = QDateTime::fromMSecsSinceEpoch(msecs + m_offsetSeconds * 1000, Qt::UTC).date();
        if (!day.isValid())
            return std::nullopt;
        if (day.year() != m_year || day.month() != m_month) {
            m_year = day.year();
            m_month = day.month();
            m_key = monthText(m_year, m_month);
        }
        return m_key;
    }

private:
    void lookUpOffset(qint64 msecs)
    {
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
        m_offsetSeconds = m_timeZone.offsetFromUtc(at);
        m_from = msecs;
        m_until = msecs + 1; // without transition data: look up every date
        if (!m_timeZone.hasTransitions())
            return;
        // previousTransition looks strictly before its argument; the extra millisecond lets a
        // transition at exactly this moment count as the start of the range.
        const QTimeZone::OffsetData previous = m_timeZone.previousTransition(at.addMSecs(1));
        const QTimeZone::OffsetData next = m_timeZone.nextTransition(at);
        // An invalid transition means there is none on that side, so the range stays open to the
        // limit of qint64.
        m_from = previous.atUtc.isValid() ? previous.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
        m_until = next.atUtc.isValid() ? next.atUtc.toMSecsSinceEpoch() : std::numeric_limits<qint64>::max();
        // If the transitions do not enclose the moment, the offset is kept for this one
        // millisecond only and not reused for other dates.
        if (m_from > msecs || m_until <= msecs) {
            m_from = msecs;
            m_until = msecs + 1;
        }
    }

    QTimeZone m_timeZone;
    // m_offsetSeconds holds for UTC milliseconds from m_from up to, but not including, m_until.
    qint64 m_from = 0;
    qint64 m_until = 0;
    qint64 m_offsetSeconds = 0;
    // The month m_key was built for; month 0 matches no real date, so the first valid date builds
    // the text.
    int m_year = 0;
    int m_month = 0;
    QString m_key;
};

// A stable sort by date that reads each date once: QDateTime's own comparison
// may convert local times on every call.
QList<GameSession> sortedByDate(QList<GameSession> sessions)
{
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(sessions.size());
    bool sorted = true;
    for (qsizetype i = 0; i < sessions.size(); ++i) {
        // Invalid dates get the smallest key and so come first, in their original order.
        const qint64 key = sessions[i].date.isValid() ? sessions[i].date.toMSecsSinceEpoch()
                                                       : std::numeric_limits<qint64>::min();
        if (!keys.isEmpty() && key < keys.back().first)
            sorted = false;
        keys.append({key, i});
    }
    if (sorted)
        return sessions;
    // Compares the dates alone; the stable sort keeps records of the same moment in input order.
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<GameSession> ordered;
    ordered.reserve(sessions.size());
    for (const auto &key : keys)
        ordered.append(sessions[key.second]);
    return ordered;
}

// Nets of 50, -20 and 10 give 50, 30 and 40. Records without a valid date count here too, although
// the monthly series skip them.
QList<BankrollRow> bankrollOfSorted(const QList<GameSession> &sorted)
{
    QList<BankrollRow> rows;
    rows.reserve(sorted.size());
    double total = 0;
    for (const GameSession &session : sorted) {
        total += session.net();
        rows.append({session.date, total});
    }
    return rows;
}

struct MonthTally {
    int wins = 0;
    int total = 0;
};

// Wins and records per month in one pass. Records in date order come in runs of
// one month, so the ordered map is touched once per run, not once per record.
KeyMap<MonthTally> monthTallies(const QList<GameSession> &sessions, MonthKeys &keys)
{
    KeyMap<MonthTally> tallies;
    std::optional<QString> runKey;
    MonthTally run;
    // Adds to the month's entry instead of setting it, because unsorted input can return to a
    // month: January, February, January makes two January runs and one January entry.
    const auto closeRun = [&] {
        if (runKey && run.total > 0) {
            MonthTally &tally = tallies[*runKey];
            tally.wins += run.wins;
            tally.total += run.total;
        }
        run = {};
    };
    for (const GameSession &session : sessions) {
        // A record without a valid date is left out and does not end the current run.
        const auto key = keys.of(session.date);
        if (!key)
            continue;
        if (key != runKey) {
            closeRun();
            runKey = key;
        }
        ++run.total;
        if (isWin(session))
            ++run.wins;
    }
    // The last run has no following key to close it; without this call the final month would be
    // missing.
    closeRun();
    return tallies;
}

// Three wins in four records give 0.75. A month without records has no row, so gaps are not filled
// with zeros.
QList<MonthRateRow> winRateOf(const KeyMap<MonthTally> &tallies)
{
    QList<MonthRateRow> rows;
    rows.reserve(qsizetype(tallies.size()));
    for (const auto &[key, tally] : tallies)
        rows.append({key, tally.total > 0 ? double(tally.wins) / double(tally.total) : 0.0});
    return rows;
}

QList<CountRow> perMonthOf(const KeyMap<MonthTally> &tallies)
{
    QList<CountRow> rows;
    rows.reserve(qsizetype(tallies.size()));
    for (const auto &[key, tally] : tallies)
        rows.append({key, tally.total});
    return rows;
}

// Sums per model key: a hash while adding (one lookup per record), ordered once.
// Records are first summed under their name as stored, so the name is brought
// into its canonical form once per distinct name, not once per record; sessions
// with no name and with an empty one share the empty key.
template <class Value, class Add>
KeyMap<Value> perModel(const QList<GameSession> &sessions, Add add)
{
    // A name seen for the first time starts from a value-initialised Value, which is 0 for a
    // double.
    QHash<QString, Value> byName;
    for (const GameSession &session : sessions)
        add(byName[session.modelName.value_or(QString())], session);
    QHash<QString, Value> sums;
    for (auto it = byName.cbegin(); it != byName.cend(); ++it) {
        // modelKey takes a session, so the bare name is wrapped in a default one; an empty name
        // stays unset.
        GameSession named;
        if (!it.key().isEmpty())
            named.modelName = it.key();
        // Several stored spellings can normalise to one key, so their sums are added; Value
        // therefore needs operator+=.
        sums[modelKey(named)] += it.value();
    }
    KeyMap<Value> ordered;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        ordered.emplace(it.key(), it.value());
    return ordered;
}

} // namespace

QString modelKey(const GameSession &session)
{
    if (!session.modelName || session.modelName->isEmpty())
        return QStringLiteral("—");
    // Only the Unicode form is unified. Spaces and letter case stay significant here, whereas
    // usedModels trims its names.
    return session.modelName->normalized(QString::NormalizationForm_C);
}

std::optional<QString> monthKey(const QDateTime &date, const QTimeZone &timeZone)
{
    // The cache ends with this call; loops over many records should keep one MonthKeys, as
    // monthTallies' callers do.
    return MonthKeys(timeZone).of(date);
}

// Each bucket includes its lower edge and excludes its upper one: 9.99 falls in bucket 1, 10 in
// bucket 2, and 500 passes the loop into bucket 7.
int buyInBucket(double invested)
{
    const double x = std::max(invested, 0.0);
    for (int i = 0; i + 1 < int(buyInEdges.size()); ++i) {
        if (buyInEdges[i] <= x && x < buyInEdges[i + 1])
            return i;
    }
    return int(buyInEdges.size()) - 1;
}

QList<BankrollRow> bankrollSeries(const QList<GameSession> &sessions)
{
    return bankrollOfSorted(sortedByDate(sessions));
}

QList<ModelProfitRow> profitByModelSeries(const QList<GameSession> &sessions)
{
    const auto sums = perModel<double>(sessions, [](double &sum, const GameSession &s) { sum += s.net(); });
    QList<ModelProfitRow> rows;
    rows.reserve(qsizetype(sums.size()));
    for (const auto &[key, sum] : sums)
        rows.append({key, sum});
    return rows;
}

QList<MonthRateRow> winRateByMonthSeries(const QList<GameSession> &sessions, const QTimeZone &timeZone)
{
    MonthKeys keys(timeZone);
    return winRateOf(monthTallies(sessions, keys));
}

QList<ModelRoiRow> roiByModelSeries(const QList<GameSession> &sessions)
{
    struct Agg {
        double net = 0;
        double invested = 0;
        Agg &operator+=(const Agg &other)
        {
            net += other.net;
            invested += other.invested;
            return *this;
        }
    };
    const auto aggs = perModel<Agg>(sessions, [](Agg &agg, const GameSession &s) {
        // The net of every record counts, but a negative investment adds 0 to the divisor.
        agg.net += s.net();
        agg.invested += std::max(s.invested, 0.0);
    });
    QList<ModelRoiRow> rows;
    rows.reserve(qsizetype(aggs.size()));
    // Divides the sums, so large sessions weigh more: nets of 30 and -10 on 50 invested each give
    // 20 / 100 = 0.2.
    for (const auto &[key, agg] : aggs)
        rows.append({key, agg.invested > 0 ? agg.net / agg.invested : 0.0});
    return rows;
}

QList<CountRow> buyInDistributionSeries(const QList<GameSession> &sessions)
{
    std::array<int, buyInEdges.size()> counts{};
    for (const GameSession &session : sessions)
        ++counts[size_t(buyInBucket(session.invested))];
    QList<CountRow> rows;
    // Stops before the last edge, which has no upper neighbour and gets the "≥" row below.
    for (size_t i = 0; i + 1 < buyInEdges.size(); ++i) {
        rows.append({TrackerFormat::formatBuyInEdge(buyInEdges[i]) + QStringLiteral("–")
                         + TrackerFormat::formatBuyInEdge(buyInEdges[i + 1]),
                     counts[i]});
    }
    rows.append({QStringLiteral("≥") + TrackerFormat::formatBuyInEdge(buyInEdges.back()), counts.back()});
    return rows;
}

QList<CountRow> sessionsPerMonthSeries(const QList<GameSession> &sessions, const QTimeZone &timeZone)
{
    MonthKeys keys(timeZone);
    return perMonthOf(monthTallies(sessions, keys));
}

AllSeries build(QList<GameSession> filtered, const QTimeZone &timeZone)
{
    filtered = sortedByDate(std::move(filtered));
    AllSeries all;
    all.bankroll = bankrollOfSorted(filtered);
    all.profitByModel = profitByModelSeries(filtered);
    MonthKeys keys(timeZone);
    // Sorted input keeps each month in one run, and sharing the tallies gives both monthly series
    // the same labels.
    const KeyMap<MonthTally> months = monthTallies(filtered, keys);
    all.winRateByMonth = winRateOf(months);
    all.roiByModel = roiByModelSeries(filtered);
    all.buyInDistribution = buyInDistributionSeries(filtered);
    all.sessionsPerMonth = perMonthOf(months);
    return all;
}

QList<BankrollRow> thinnedForDrawing(const QList<BankrollRow> &rows, int buckets)
{
    buckets = std::max(buckets, 1);
    // The result may hold four rows per bucket, so a shorter list is returned whole. This also
    // keeps an empty list from reaching front().
    if (rows.size() <= qsizetype(buckets) * 4)
        return rows;
    const qint64 first = rows.front().date.toMSecsSinceEpoch();
    // At least one millisecond, so rows that share one date do not divide by zero.
    const double span = double(std::max<qint64>(rows.back().date.toMSecsSinceEpoch() - first, 1));
    const auto bucketOf = [&](qsizetype i) {
        // The last row's ratio is 1, which would give the index `buckets`; the minimum puts it
        // into the last slice.
        return std::min(buckets - 1, int(double(rows[i].date.toMSecsSinceEpoch() - first) / span * buckets));
    };
    QList<BankrollRow> kept;
    kept.reserve(qsizetype(buckets) * 4);
    qsizetype begin = 0;
    while (begin < rows.size()) {
        const int bucket = bucketOf(begin);
        qsizetype end = begin + 1;
        qsizetype low = begin;
        qsizetype high = begin;
        // Date order keeps the rows of a slice together. Slices without rows are passed over,
        // since `begin` moves straight to the next row.
        for (; end < rows.size() && bucketOf(end) == bucket; ++end) {
            if (rows[end].bankroll < rows[low].bankroll)
                low = end;
            if (rows[end].bankroll > rows[high].bankroll)
                high = end;
        }
        // One row can fill several roles: first 10, low 14, high 12 and last 14 become 10, 12, 14
        // after sorting and removing duplicates.
        QList<qsizetype> picks{begin, low, high, end - 1};
        std::sort(picks.begin(), picks.end());
        picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
        for (qsizetype index : picks)
            kept.append(rows[index]);
        begin = end;
    }
    return kept;
}

QList<double> axisTicks(double low, double high, int desired)
{
    low = std::min(low, 0.0);
    high = std::max(high, 0.0);
    // Infinite or not-a-number bounds would leave no usable step, so a plain 0 to 1 axis is
    // returned.
    if (!std::isfinite(low) || !std::isfinite(high))
        return {0.0, 1.0};
    // A flat range gets a height of 1, because the logarithm below needs a positive step.
    if (high - low < 1e-12)
        high = low + 1;
    desired = std::max(desired, 2);
    const double raw = (high - low) / double(desired - 1);
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    double step = magnitude;
    // Takes the first round step not below the raw one. For -30 to 180 and 5 ticks, raw is 52.5
    // and magnitude 10, so the step is 100 and the ticks are -100, 0, 100 and 200.
    for (double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        step = factor * magnitude;
        if (step >= raw)
            break;
    }
    // The small tolerance keeps a bound that misses a tick only by rounding from adding a whole
    // extra step.
    const double from = std::floor(low / step + 1e-9) * step;
    const double to = std::ceil(high / step - 1e-9) * step;
    QList<double> ticks;
    const int count = int(std::llround((to - from) / step)) + 1;
    for (int i = 0; i < count; ++i) {
        // Multiplying instead of adding repeatedly keeps rounding errors from building up; a value
        // within rounding of zero becomes exactly 0.
        const double value = from + step * i;
        ticks.append(std::abs(value) < step * 1e-9 ? 0.0 : value);
    }
    return ticks;
}

} // namespace quorvel::TrackerSeries
