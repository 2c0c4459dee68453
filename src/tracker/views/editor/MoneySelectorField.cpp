/*
 * Joins a money model to the shared stepper and emits valueChanged only when the value differs
 * from the one last announced.
 */
#include "tracker/views/editor/MoneySelectorField.h"

namespace quorvel {

MoneySelectorField::MoneySelectorField(double value, double minValue, double maxValue, QWidget *parent)
    : StepperField(std::make_unique<MoneyFieldModel>(value, minValue, maxValue), parent), m_announced(value)
{
    setObjectName(QStringLiteral("moneySelectorField"));
}

void MoneySelectorField::setValue(double value)
{
    model().setValueFromOutside(value);
    sync();
}

void MoneySelectorField::announce()
{
    if (model().value() == m_announced)
        return;
    // Stored before emitting, so a slot that leads back here with the same amount emits nothing.
    m_announced = model().value();
    emit valueChanged(m_announced);
}

} // namespace quorvel
