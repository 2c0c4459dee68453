/*
 * Turns a click on one of a row of buttons into a change of the model's active layer, and shows
 * the model's layer as the checked button. A layer's integer value is its button's id in the
 * group, which serves both directions. The picker doesn't watch the model, so refresh() has to be
 * called after the layer or the selection changes.
 */
#include "annotator/views/inspector/LayerPicker.h"

#include "annotator/VisualizerViewModel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace quorvel {

LayerPicker::LayerPicker(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_buttons(new QButtonGroup(this))
{
    setObjectName(QStringLiteral("layerPicker"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addStretch(1);
    for (EditLayer layer : EditLayers::allCases) {
        auto *segment = new QPushButton(EditLayers::title(layer), this);
        segment->setObjectName(QStringLiteral("layerSegment") + QString::number(int(layer)));
        segment->setCheckable(true);
        m_buttons->addButton(segment, int(layer));
        row->addWidget(segment);
    }
    row->addStretch(1);
    m_buttons->setExclusive(true);
    // The chosen segment in the selection colour of the palette.
    setStyleSheet(QStringLiteral("QPushButton:checked { background-color: palette(highlight);"
                                 " color: palette(highlighted-text); border: 1px solid palette(highlight);"
                                 " border-radius: 4px; padding: 4px 10px; }"));
    // idClicked follows clicks and not setChecked(), so refresh() can't write back to the model
    // through it.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) { m_model.setActiveLayer(EditLayer(id)); });
    refresh();
}

void LayerPicker::refresh()
{
    // Holds back the group's toggle signals while the check moves; the exclusive group still
    // unchecks the previous segment.
    const QSignalBlocker blocker(m_buttons);
    if (QAbstractButton *current = m_buttons->button(int(m_model.state().activeLayer)))
        current->setChecked(true);
    setEnabled(!m_model.hasSelection());
}

} // namespace quorvel
