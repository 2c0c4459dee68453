#pragma once

#include "tracker/views/editor/StepperField.h"

namespace quorvel {

// A stepper for an amount of money: steps of 0.25, typed text parsed on every
// change, the range kept from typed text and from the buttons' own direction.
class MoneySelectorField : public StepperField {
    Q_OBJECT
public:
    MoneySelectorField(double value, double minValue, double maxValue, QWidget *parent = nullptr);

    double value() const { return m_model.value(); }
    // A change from outside: shown unless the text box is being typed in.
    void setValue(double value);

signals:
    void valueChanged(double value);

protected:
    void appear() override { m_model.appear(); }
    void edit(const QString &text) override { m_model.editText(text); }
    void pressReturn() override { m_model.pressReturn(); }
    void setFocusedState(bool focused) override { m_model.setFocused(focused); }
    void minus() override { m_model.minus(); }
    void plus() override { m_model.plus(); }
    QString modelText() const override { return m_model.text(); }
    void announce() override;

private:
    MoneyFieldModel m_model;
    double m_announced;
};

} // namespace quorvel
