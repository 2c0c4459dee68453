#include "tracker/views/editor/IntSelectorField.h"

namespace quorvel {

IntSelectorField::IntSelectorField(qint64 value, qint64 minValue, qint64 maxValue, QWidget *parent)
    : StepperField(parent), m_model(value, minValue, maxValue), m_announced(value)
{
    setObjectName(QStringLiteral("intSelectorField"));
}

void IntSelectorField::setValue(qint64 value)
{
    m_model.setValueFromOutside(value);
    sync();
}

void IntSelectorField::announce()
{
    if (m_model.value() == m_announced)
        return;
    m_announced = m_model.value();
    emit valueChanged(m_announced);
}

} // namespace quorvel
