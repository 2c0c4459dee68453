#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

namespace quorvel::TrackerFormat {

// A money amount for the tiles, rows and badges: grouped, at most two fraction
// digits (half to even on the number's shortest decimal form, as a number
// formatter rounds), the separators of `locale`, "-" before a negative amount
// (also before one that rounds to 0), no currency symbol.
QString formatMoney(double amount, const QLocale &locale = QLocale());

// A fraction as a percentage with one decimal and a point in every locale:
// 0.125 gives "12.5%".
QString formatPercent(double fraction);

// The short label of a buy-in bucket edge: "1k" from 1000 up, whole numbers from
// 10, two decimals below, "0" for zero and less. No locale.
QString formatBuyInEdge(double amount);

// The text a money field shows for its value: no grouping, at most two fraction
// digits, the locale's decimal separator.
QString formatMoneyInput(double value, const QLocale &locale = QLocale());

// A chart axis percentage of `locale` without fraction digits: 0.25 gives "25%".
QString formatAxisPercent(double fraction, const QLocale &locale = QLocale());

// A date in the locale's medium style: the long form without the weekday and with
// abbreviated month names ("Mar 5, 2024", "5. März 2024").
QString formatMediumDate(const QDate &date, const QLocale &locale = QLocale());

} // namespace quorvel::TrackerFormat
