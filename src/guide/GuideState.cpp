/*
 * Each setter stores the new value before it emits, so connected slots read the current state; an
 * equal value emits nothing.
 */
#include "guide/GuideState.h"

namespace quorvel::guide {

void GuideState::setSelectedID(const std::optional<QString> &id)
{
    if (m_selectedID == id)
        return;
    m_selectedID = id;
    emit selectedIDChanged();
}

void GuideState::setSelectedModel(ModelKind kind)
{
    if (m_selectedModel == kind)
        return;
    m_selectedModel = kind;
    emit selectedModelChanged();
}

} // namespace quorvel::guide
