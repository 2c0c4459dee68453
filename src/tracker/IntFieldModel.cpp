#include "tracker/IntFieldModel.h"

#include <algorithm>
#include <charconv>

namespace quorvel {

IntFieldModel::IntFieldModel(qint64 value, qint64 minValue, qint64 maxValue)
    : m_value(value), m_min(minValue), m_max(maxValue)
{
}

QString IntFieldModel::displayText(qint64 value) { return value == 0 ? QString() : QString::number(value); }

qint64 IntFieldModel::clamped(qint64 value) const { return std::min(std::max(value, m_min), m_max); }

void IntFieldModel::readText()
{
    // Only characters that are numbers stay (other scripts' digits and numeric
    // symbols too; those then fail the reading below and leave the value alone).
    QString kept;
    for (QChar c : text()) {
        if (c.isNumber())
            kept.append(c);
    }
    if (kept != text()) {
        setText(kept);
        return;
    }
    if (kept.isEmpty()) {
        setValue(0);
        return;
    }
    for (QChar c : kept) {
        if (c.unicode() > 127)
            return;
    }
    const QByteArray digits = kept.toLatin1();
    qint64 number = 0;
    const auto [ptr, ec] = std::from_chars(digits.constData(), digits.constData() + digits.size(), number, 10);
    if (ec != std::errc() || ptr != digits.constData() + digits.size())
        return;
    setValue(clamped(number));
    // Leading zeros or a clamped number: the box shows the value's own digits.
    if (QString::number(m_value) != kept)
        setText(QString::number(m_value));
}

void IntFieldModel::setValue(qint64 value)
{
    if (value == m_value)
        return;
    m_value = value;
    valueChanged();
}

void IntFieldModel::minus()
{
    setValue(m_value > m_min ? clamped(m_value - 1) : clamped(m_value));
    setText(displayText());
}

void IntFieldModel::plus()
{
    setValue(m_value < m_max ? clamped(m_value + 1) : clamped(m_value));
    setText(QString::number(m_value));
}

} // namespace quorvel
