#pragma once

#include "store/GameSession.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <array>
#include <optional>

// The six chart series of the Tracker tab as pure functions of a date-ordered list
// of records. Keys are ordered by code point (no locale): upper-case names come
// before lower-case ones and the "—" of records without a model comes after every
// ASCII name; month keys ("2024-03") sort chronologically.
namespace quorvel::TrackerSeries {

struct BankrollRow {
    QDateTime date;
    double bankroll = 0;
    friend bool operator==(const BankrollRow &, const BankrollRow &) = default;
};
struct ModelProfitRow {
    QString model;
    double profit = 0;
    friend bool operator==(const ModelProfitRow &, const ModelProfitRow &) = default;
};
struct MonthRateRow {
    QString label;
    double rate = 0;
    friend bool operator==(const MonthRateRow &, const MonthRateRow &) = default;
};
struct ModelRoiRow {
    QString model;
    double roi = 0;
    friend bool operator==(const ModelRoiRow &, const ModelRoiRow &) = default;
};
struct CountRow {
    QString label;
    int count = 0;
    friend bool operator==(const CountRow &, const CountRow &) = default;
};

// The model a record counts under: its name as stored (canonically normalised, so
// composed and decomposed spellings are one key), or "—" without one.
QString modelKey(const GameSession &session);
// "%04d-%02d" of the date's year and month in `timeZone`; none for an invalid date.
std::optional<QString> monthKey(const QDateTime &date, const QTimeZone &timeZone);

inline constexpr std::array<double, 8> buyInEdges{0, 5, 10, 25, 50, 100, 250, 500};
// The bucket 0…7 of an investment (a negative one counts as 0).
int buyInBucket(double invested);

// The running total of net results, one row per record; the first row is the
// first record's net.
QList<BankrollRow> bankrollSeries(const QList<GameSession> &sessions);
QList<ModelProfitRow> profitByModelSeries(const QList<GameSession> &sessions);
// Wins ÷ records per month: a tournament wins when in the money, a cash game when
// it took out more than it put in.
QList<MonthRateRow> winRateByMonthSeries(const QList<GameSession> &sessions, const QTimeZone &timeZone);
// Net ÷ non-negative investment per model; 0 when nothing was invested.
QList<ModelRoiRow> roiByModelSeries(const QList<GameSession> &sessions);
// Always eight rows: "0–5.00", "5.00–10", …, "250–500", "≥500".
QList<CountRow> buyInDistributionSeries(const QList<GameSession> &sessions);
QList<CountRow> sessionsPerMonthSeries(const QList<GameSession> &sessions, const QTimeZone &timeZone);

struct AllSeries {
    QList<BankrollRow> bankroll;
    QList<ModelProfitRow> profitByModel;
    QList<MonthRateRow> winRateByMonth;
    QList<ModelRoiRow> roiByModel;
    QList<CountRow> buyInDistribution;
    QList<CountRow> sessionsPerMonth;
};
// The six series of the Charts section from the filtered records, sorted by date
// first (stable: records of one moment keep their order).
AllSeries build(QList<GameSession> filtered, const QTimeZone &timeZone);

// At most four rows per `buckets` equal slices of the time span (the first, the
// last, the lowest and the highest of each, in date order), so a line of
// thousands of records draws the same picture from a few hundred points.
QList<BankrollRow> thinnedForDrawing(const QList<BankrollRow> &rows, int buckets);

// Evenly spaced round tick values covering [low, high] and 0, about `desired` of
// them; the first and last are the axis range.
QList<double> axisTicks(double low, double high, int desired);

} // namespace quorvel::TrackerSeries
