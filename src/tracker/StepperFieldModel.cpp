#include "tracker/StepperFieldModel.h"

#include "tracker/TrackerFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel {

// ---- money ----

MoneyFieldModel::MoneyFieldModel(double value, double minValue, double maxValue, QLocale locale)
    : m_value(value), m_min(minValue), m_max(maxValue), m_locale(std::move(locale))
{
}

std::optional<double> MoneyFieldModel::parse(const QString &typed)
{
    QString text = typed;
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

void MoneyFieldModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    parseText();
}

void MoneyFieldModel::parseText()
{
    if (const auto parsed = parse(m_text))
        setValue(std::min(std::max(*parsed, m_min), m_max));
}

void MoneyFieldModel::setValue(double value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (!m_focused)
        setText(TrackerFormat::formatMoneyInput(m_value, m_locale));
}

void MoneyFieldModel::appear() { setText(TrackerFormat::formatMoneyInput(m_value, m_locale)); }

void MoneyFieldModel::editText(const QString &text) { setText(text); }

void MoneyFieldModel::pressReturn()
{
    parseText();
    setText(TrackerFormat::formatMoneyInput(m_value, m_locale));
}

void MoneyFieldModel::setValueFromOutside(double value) { setValue(value); }

void MoneyFieldModel::minus()
{
    setValue(std::max(m_value - step, m_min));
    setText(TrackerFormat::formatMoneyInput(m_value, m_locale));
}

void MoneyFieldModel::plus()
{
    setValue(std::min(m_value + step, m_max));
    setText(TrackerFormat::formatMoneyInput(m_value, m_locale));
}

// ---- whole numbers ----

IntFieldModel::IntFieldModel(qint64 value, qint64 minValue, qint64 maxValue)
    : m_value(value), m_min(minValue), m_max(maxValue)
{
}

QString IntFieldModel::displayText(qint64 value) { return value == 0 ? QString() : QString::number(value); }

qint64 IntFieldModel::clamped(qint64 value) const { return std::min(std::max(value, m_min), m_max); }

void IntFieldModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    parseText();
}

void IntFieldModel::parseText()
{
    // Only characters that are numbers stay (other scripts' digits and numeric
    // symbols too; those then fail the parse below and leave the value alone).
    QString kept;
    for (QChar c : m_text) {
        if (c.isNumber())
            kept.append(c);
    }
    if (kept != m_text) {
        setText(kept);
        return;
    }
    if (kept.isEmpty()) {
        setValue(0);
        return;
    }
    const QByteArray bytes = kept.toLatin1();
    qint64 number = 0;
    for (QChar c : kept) {
        if (c.unicode() > 127)
            return;
    }
    const auto [ptr, ec] = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), number, 10);
    if (ec != std::errc() || ptr != bytes.constData() + bytes.size())
        return;
    setValue(clamped(number));
    if (QString::number(m_value) != kept)
        setText(QString::number(m_value));
}

void IntFieldModel::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    if (!m_focused)
        setText(displayText(m_value));
}

void IntFieldModel::appear() { setText(displayText(m_value)); }

void IntFieldModel::editText(const QString &text) { setText(text); }

void IntFieldModel::pressReturn()
{
    parseText();
    setText(displayText(m_value));
}

void IntFieldModel::setValueFromOutside(qint64 value) { setValue(value); }

void IntFieldModel::minus()
{
    setValue(m_value > m_min ? clamped(m_value - 1) : clamped(m_value));
    setText(displayText(m_value));
}

void IntFieldModel::plus()
{
    setValue(m_value < m_max ? clamped(m_value + 1) : clamped(m_value));
    setText(QString::number(m_value));
}

} // namespace quorvel
