#pragma once

#include "annotator/EditLayer.h"

#include <QWidget>

class QButtonGroup;

namespace quorvel {

class VisualizerViewModel;

// The inspector's segmented picker of the three edit layers, centred. Locked
// while anything is selected; a change of layer clears the selection.
class LayerPicker : public QWidget {
    Q_OBJECT
public:
    explicit LayerPicker(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();
    QButtonGroup *buttons() const { return m_buttons; }

private:
    VisualizerViewModel &m_model;
    QButtonGroup *m_buttons;
};

} // namespace quorvel
