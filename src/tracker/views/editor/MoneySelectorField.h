#pragma once

#include "tracker/MoneyFieldModel.h"
#include "tracker/views/editor/StepperField.h"

namespace quorvel {

// A stepper for an amount of money (steps of 0.25).
class MoneySelectorField : public StepperField {
    Q_OBJECT
public:
    MoneySelectorField(double value, double minValue, double maxValue, QWidget *parent = nullptr);

    double value() const { return model().value(); }
    // A change from outside: shown unless the text box is being typed in.
    void setValue(double value);

signals:
    void valueChanged(double value);

protected:
    void announce() override;

private:
    MoneyFieldModel &model() const { return static_cast<MoneyFieldModel &>(fieldModel()); }

    double m_announced;
};

} // namespace quorvel
