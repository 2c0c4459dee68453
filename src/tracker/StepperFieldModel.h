#pragma once

#include <QLocale>
#include <QString>

#include <optional>

namespace quorvel {

// The text rules of the session editor's two stepper fields, apart from their
// widgets. The bound value is what counts; the text box holds a separate text that
// is parsed into the value on every change and rewritten from the value only when
// the field appears, on Return, after minus and plus, and when the value changes
// from outside while the box has no keyboard focus. Losing the focus by itself
// rewrites nothing.
class MoneyFieldModel {
public:
    static constexpr double step = 0.25;

    MoneyFieldModel(double value, double minValue, double maxValue, QLocale locale = QLocale());

    double value() const { return m_value; }
    QString text() const { return m_text; }
    bool isFocused() const { return m_focused; }

    void appear();
    void editText(const QString &text);
    void pressReturn();
    void setFocused(bool focused) { m_focused = focused; }
    void setValueFromOutside(double value);
    void minus();
    void plus();

    // The typed text as a number: "," reads as ".", then the whole text must be a
    // plain or hexadecimal C number (no leading blank, nothing left over). "nan",
    // "inf" and numbers too large for a double are refused, not stored.
    static std::optional<double> parse(const QString &text);

private:
    void setText(const QString &text);
    void setValue(double value);
    void parseText();

    double m_value;
    double m_min;
    double m_max;
    QLocale m_locale;
    QString m_text;
    bool m_focused = false;
};

class IntFieldModel {
public:
    IntFieldModel(qint64 value, qint64 minValue, qint64 maxValue);

    qint64 value() const { return m_value; }
    QString text() const { return m_text; }
    bool isFocused() const { return m_focused; }

    void appear();
    void editText(const QString &text);
    void pressReturn();
    void setFocused(bool focused) { m_focused = focused; }
    void setValueFromOutside(qint64 value);
    void minus();
    void plus();

    // Empty for 0, else the decimal digits.
    static QString displayText(qint64 value);

private:
    void setText(const QString &text);
    void setValue(qint64 value);
    void parseText();
    qint64 clamped(qint64 value) const;

    qint64 m_value;
    qint64 m_min;
    qint64 m_max;
    QString m_text;
    bool m_focused = false;
};

} // namespace quorvel
