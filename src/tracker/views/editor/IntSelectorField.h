#pragma once

#include "tracker/IntFieldModel.h"
#include "tracker/views/editor/StepperField.h"

namespace quorvel {

// A stepper for a whole number (steps of 1; 0 shows as an empty box).
class IntSelectorField : public StepperField {
    Q_OBJECT
public:
    IntSelectorField(qint64 value, qint64 minValue, qint64 maxValue, QWidget *parent = nullptr);

    qint64 value() const { return model().value(); }
    // A change from outside: shown unless the text box is being typed in.
    void setValue(qint64 value);

signals:
    void valueChanged(qint64 value);

protected:
    void announce() override;

private:
    IntFieldModel &model() const { return static_cast<IntFieldModel &>(fieldModel()); }

    qint64 m_announced;
};

} // namespace quorvel
