#include "tracker/views/editor/MoneySelectorField.h"

namespace quorvel {

MoneySelectorField::MoneySelectorField(double value, double minValue, double maxValue, QWidget *parent)
    : StepperField(parent), m_model(value, minValue, maxValue), m_announced(value)
{
    setObjectName(QStringLiteral("moneySelectorField"));
}

void MoneySelectorField::setValue(double value)
{
    m_model.setValueFromOutside(value);
    sync();
}

void MoneySelectorField::announce()
{
    if (m_model.value() == m_announced)
        return;
    m_announced = m_model.value();
    emit valueChanged(m_announced);
}

} // namespace quorvel
