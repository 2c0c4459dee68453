#pragma once

#include "tracker/StepperFieldModel.h"

#include <QLocale>

#include <optional>

namespace quorvel {

// An amount of money: steps of 0.25; typed text keeps the value inside the range,
// the buttons only keep it from passing the bound in their own direction.
class MoneyFieldModel : public StepperFieldModel {
public:
    static constexpr double step = 0.25;

    MoneyFieldModel(double value, double minValue, double maxValue, QLocale locale = QLocale());

    double value() const { return m_value; }
    void setValueFromOutside(double value) { setValue(value); }
    void minus() override;
    void plus() override;

    // The typed text as a number: "," reads as ".", then the whole text must be a
    // plain or hexadecimal C number (no leading blank, nothing left over). "nan",
    // "inf" and numbers too large for a double are refused, not stored.
    static std::optional<double> parse(const QString &text);

protected:
    void readText() override;
    QString displayText() const override;

private:
    void setValue(double value);

    double m_value;
    double m_min;
    double m_max;
    QLocale m_locale;
};

} // namespace quorvel
