#pragma once

#include "tracker/StepperFieldModel.h"

#include <QtGlobal>

namespace quorvel {

// A whole number: steps of 1, only characters that are numbers kept while typing,
// 0 shown as an empty box, the value always inside the range.
class IntFieldModel : public StepperFieldModel {
public:
    IntFieldModel(qint64 value, qint64 minValue, qint64 maxValue);

    qint64 value() const { return m_value; }
    void setValueFromOutside(qint64 value) { setValue(value); }
    void minus() override;
    void plus() override;

    // Empty for 0, else the decimal digits.
    static QString displayText(qint64 value);

protected:
    void readText() override;
    QString displayText() const override { return displayText(m_value); }

private:
    void setValue(qint64 value);
    qint64 clamped(qint64 value) const;

    qint64 m_value;
    qint64 m_min;
    qint64 m_max;
};

} // namespace quorvel
