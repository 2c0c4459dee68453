/*
 * Turns amounts, fractions and dates into the tracker's display text. formatMoney and
 * formatMoneyInput share roundedDecimal, which rounds on decimal digits and returns integer and
 * fraction separately. formatMoney then adds grouping and the locale's digits, while
 * formatMoneyInput leaves both out so the text can be edited and parsed again. The percent and
 * buy-in texts round by other means. Nothing is kept between calls.
 */
#include "tracker/TrackerFormat.h"

#include "common/Numbers.h"

#include <QRegularExpression>

#include <array>
#include <charconv>
#include <cmath>

namespace quorvel::TrackerFormat {

namespace {

struct Decimal {
    QString integer;  // ASCII digits, no leading zeros (at least "0")
    QString fraction; // ASCII digits, no trailing zeros
};

// Rounds a finite, non-negative value to `digits` fraction digits, half to even,
// working on the shortest decimal text that reads back as the value: 1.005 is
// the decimal 1.005 to the reader (a tie, so 1), not the binary 1.00499….
Decimal roundedDecimal(double value, int digits)
{
    // The shortest fixed text of a double runs to a few hundred characters at the extremes (309
    // integer digits for the largest), so it fits this buffer.
    std::array<char, 1100> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer.data(), int(result.ptr - buffer.data()));
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString integer = dot < 0 ? text : text.left(dot);
    QString fraction = dot < 0 ? QString() : text.mid(dot + 1);
    if (fraction.size() > digits) {
        const QString rest = fraction.mid(digits);
        // Integer and kept digits are joined so that a carry can cross the point: 9.996 at two
        // digits gives 999 with rest 6, becomes 1000, and splits into 10 and 00, whose zeros are
        // then trimmed.
        QString kept = integer + fraction.left(digits);
        bool up = false;
        if (rest.at(0) > QLatin1Char('5')) {
            up = true;
        } else if (rest.at(0) == QLatin1Char('5')) {
            // After a 5, any further non-zero digit rounds up; an exact tie goes to the even
            // digit, so 0.125 gives 0.12 and 0.135 gives 0.14.
            const bool beyondHalf = rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]")));
            const bool lastOdd = (kept.back().unicode() - u'0') % 2 == 1;
            up = beyondHalf || lastOdd;
        }
        if (up) {
            qsizetype i = kept.size() - 1;
            while (i >= 0 && kept.at(i) == QLatin1Char('9')) {
                kept[i] = QLatin1Char('0');
                --i;
            }
            if (i < 0)
                kept.prepend(QLatin1Char('1'));
            else
                kept[i] = QChar(kept.at(i).unicode() + 1);
        }
        integer = kept.left(kept.size() - digits);
        fraction = kept.right(digits);
    }
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    return {integer, fraction};
}

// ASCII digits in the locale's own digits, where it has other ones.
QString localDigits(const QString &ascii, const QLocale &locale)
{
    const QString zero = locale.zeroDigit();
    if (zero.size() != 1 || zero == QLatin1String("0"))
        return ascii;
    QString out = ascii;
    for (QChar &c : out) {
        // Only digits are shifted, so separators already in the text stay as they are.
        if (c.isDigit())
            c = QChar(zero.at(0).unicode() + (c.unicode() - u'0'));
    }
    return out;
}

QString groupedInteger(const QString &digits, const QLocale &locale)
{
    bool ok = false;
    const qlonglong whole = digits.toLongLong(&ok);
    if (ok)
        return locale.toString(whole);
    // Beyond 64 bits: groups of three with the locale's separator.
    QString out;
    const QString separator = locale.numberOptions() & QLocale::OmitGroupSeparator ? QString() : locale.groupSeparator();
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A separator goes wherever a multiple of three digits is left: with 20 digits, the first
        // one follows the second digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return localDigits(out, locale);
}

} // namespace

QString formatMoney(double amount, const QLocale &locale)
{
    const bool negative = amount < 0 || std::isnan(amount);
    const double magnitude = std::fabs(amount);
    QString text;
    // Infinity and NaN have no decimal digits, so they must not reach roundedDecimal.
    if (!std::isfinite(magnitude)) {
        text = std::isnan(magnitude) ? QStringLiteral("NaN") : QStringLiteral("∞");
    } else {
        const Decimal decimal = roundedDecimal(magnitude, 2);
        text = groupedInteger(decimal.integer, locale);
        if (!decimal.fraction.isEmpty())
            text += locale.decimalPoint() + localDigits(decimal.fraction, locale);
    }
    return negative ? QStringLiteral("-") + text : text;
}

QString formatPercent(double fraction)
{
    return Numbers::formatFixed(fraction * 100, 1) + QLatin1Char('%');
}

QString formatBuyInEdge(double amount)
{
    if (amount >= 1000)
        return Numbers::formatFixed(amount / 1000, 0) + QLatin1Char('k');
    if (amount >= 10)
        return Numbers::formatFixed(amount, 0);
    if (amount > 0)
        return Numbers::formatFixed(amount, 2);
    // Zero, negative amounts and NaN fail every test above and end here.
    return QStringLiteral("0");
}

QString formatMoneyInput(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return Numbers::formatFixed(value, 2);
    // The digits stay ASCII and ungrouped, as MoneyFieldModel::parse refuses other digits and
    // cannot read group separators. With a decimal comma, 1234.5 becomes 1234,5, which parse turns
    // back.
    const Decimal decimal = roundedDecimal(std::fabs(value), 2);
    QString text = decimal.integer;
    if (!decimal.fraction.isEmpty()) {
        const QString point = locale.decimalPoint();
        text += (point.isEmpty() ? QStringLiteral(".") : point) + decimal.fraction;
    }
    return value < 0 ? QStringLiteral("-") + text : text;
}

QString formatAxisPercent(double fraction, const QLocale &locale)
{
    const double percent = std::round(fraction * 100);
    // A small negative such as -0.004 rounds to -0.0, which equals 0 and is replaced, so the axis
    // shows no minus sign before zero.
    return locale.toString(percent == 0 ? 0.0 : percent, 'f', 0) + locale.percent();
}

QString formatMediumDate(const QDate &date, const QLocale &locale)
{
    QString pattern = locale.dateFormat(QLocale::LongFormat);
    // Drop the weekday with the punctuation and space that follow it.
    pattern.remove(QRegularExpression(QStringLiteral("d{4}[,.]?\\s*")));
    // A pattern such as "dddd, MMMM d, yyyy" has become "MMMM d, yyyy" by now and turns into "MMM
    // d, yyyy" here.
    pattern.replace(QRegularExpression(QStringLiteral("M{4}")), QStringLiteral("MMM"));
    pattern = pattern.trimmed();
    if (pattern.isEmpty())
        pattern = locale.dateFormat(QLocale::ShortFormat);
    return locale.toString(date, pattern);
}

} // namespace quorvel::TrackerFormat
