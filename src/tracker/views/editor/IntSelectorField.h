#pragma once

#include "tracker/views/editor/StepperField.h"

namespace quorvel {

// A stepper for a whole number: steps of 1, only digits kept while typing, 0
// shown as an empty box.
class IntSelectorField : public StepperField {
    Q_OBJECT
public:
    IntSelectorField(qint64 value, qint64 minValue, qint64 maxValue, QWidget *parent = nullptr);

    qint64 value() const { return m_model.value(); }
    void setValue(qint64 value);

signals:
    void valueChanged(qint64 value);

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
    IntFieldModel m_model;
    qint64 m_announced;
};

} // namespace quorvel
