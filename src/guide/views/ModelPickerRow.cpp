/*
 * Fills a combo box with the model kinds and writes the user's choice back to the guide state. The
 * state must not be null and has to outlive the row, which keeps only the pointer.
 */
#include "guide/views/ModelPickerRow.h"

#include "guide/GuideState.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>

namespace quorvel {

ModelPickerRow::ModelPickerRow(guide::GuideState *state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setMaximumWidth(maximumWidth);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Model"), this);
    title->setTextFormat(Qt::PlainText);
    layout->addWidget(title);

    m_picker = new QComboBox(this);
    m_picker->setObjectName(QStringLiteral("modelPicker"));
    for (guide::ModelKind kind : guide::allModelKinds())
        m_picker->addItem(guide::displayText(kind), QVariant::fromValue(int(kind)));
    // Set before the signal is connected, so showing the stored choice does not write it back to
    // the state.
    m_picker->setCurrentIndex(int(guide::allModelKinds().indexOf(state->selectedModel())));
    title->setBuddy(m_picker);
    layout->addWidget(m_picker, 1);

    connect(m_picker, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Qt reports index -1 when the box has no current item; that is not a choice, so the state
        // keeps its kind.
        if (index >= 0)
            m_state->setSelectedModel(guide::ModelKind(m_picker->itemData(index).toInt()));
    });
}

} // namespace quorvel
