#pragma once

#include "guide/ModelKind.h"

#include <QObject>
#include <QString>

#include <optional>

namespace quorvel::guide {

// The guide's shared view state: the selected topic (none at first, so the guide
// opens on its placeholder) and the model kind the training pages talk about.
// The sidebar, the section cards and the model picker change it; the pages read
// it. Nothing is stored: a new guide starts from the initial values.
class GuideState : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    const std::optional<QString> &selectedID() const { return m_selectedID; }
    void setSelectedID(const std::optional<QString> &id);

    ModelKind selectedModel() const { return m_selectedModel; }
    void setSelectedModel(ModelKind kind);

signals:
    void selectedIDChanged();
    void selectedModelChanged();

private:
    std::optional<QString> m_selectedID;
    ModelKind m_selectedModel = ModelKind::playerAreas;
};

} // namespace quorvel::guide
