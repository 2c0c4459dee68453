/*
 * Joins a whole-number model to the shared stepper and emits valueChanged only when the value
 * differs from the one last announced.
 */
#include "tracker/views/editor/IntSelectorField.h"

namespace quorvel {

IntSelectorField::IntSelectorField(qint64 value, qint64 minValue, qint64 maxValue, QWidget *parent)
    : StepperField(std::make_unique<IntFieldModel>(value, minValue, maxValue), parent), m_announced(value)
{
    setObjectName(QStringLiteral("intSelectorField"));
}

void IntSelectorField::setValue(qint64 value)
{
    model().setValueFromOutside(value);
    sync();
}

void IntSelectorField::announce()
{
    if (model().value() == m_announced)
        return;
    // Stored before emitting, so a slot that leads back here with the same value emits nothing.
    m_announced = model().value();
    emit valueChanged(m_announced);
}

} // namespace quorvel
