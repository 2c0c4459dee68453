/*
 * Reads typed money into a bounded value and shows it again. New text passes through parse and is
 * clamped before it reaches setValue; the buttons move the value and then rewrite the text from
 * it. setValue ignores an equal value, which helps stop text and value from updating each other
 * for ever.
 */
#include "tracker/MoneyFieldModel.h"

#include "tracker/TrackerFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {

MoneyFieldModel::MoneyFieldModel(double value, double minValue, double maxValue, QLocale locale)
    : m_value(value), m_min(minValue), m_max(maxValue), m_locale(std::move(locale))
{
}

std::optional<double> MoneyFieldModel::parse(const QString &typed)
{
    QString text = typed;
    // "12,5" becomes 12.5, while "1,234.5" becomes 1.234.5, which is refused because .5 is left
    // over.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    QByteArray bytes;
    for (QChar c : text) {
        if (c.unicode() > 127)
            return std::nullopt;
        bytes.append(char(c.unicode()));
    }
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    bool negative = false;
    if (begin != end && (*begin == '+' || *begin == '-')) {
        negative = *begin == '-';
        ++begin;
    }
    // from_chars reads neither a sign before the digits nor the 0x of a
    // hexadecimal number; it does read "inf" and "nan", which are refused below.
    std::chars_format format = std::chars_format::general;
    // At least one character must follow the prefix: "0x1A" gives 26, but a bare "0x" is read as a
    // plain 0 with the x left over, and so is refused.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        format = std::chars_format::hex;
        begin += 2;
    }
    if (begin == end || *begin == '+' || *begin == '-')
        return std::nullopt;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, format);
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

void MoneyFieldModel::readText()
{
    if (const auto parsed = parse(text()))
        setValue(std::min(std::max(*parsed, m_min), m_max));
}

QString MoneyFieldModel::displayText() const { return TrackerFormat::formatMoneyInput(m_value, m_locale); }

void MoneyFieldModel::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    valueChanged();
}

void MoneyFieldModel::minus()
{
    setValue(std::max(m_value - step, m_min));
    // Done here as well because valueChanged leaves the text alone while the box has focus.
    setText(displayText());
}

void MoneyFieldModel::plus()
{
    setValue(std::min(m_value + step, m_max));
    setText(displayText());
}

} // namespace quorvel
