/*
 * Text and value update each other here, and the round ends once setText gets the text it already
 * holds.
 */
#include "tracker/StepperFieldModel.h"

namespace quorvel {

void StepperFieldModel::pressReturn()
{
    readText();
    setText(displayText());
}

void StepperFieldModel::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    readText();
}

void StepperFieldModel::valueChanged()
{
    if (!m_focused)
        setText(displayText());
}

} // namespace quorvel
