#pragma once

#include <QWidget>

class QComboBox;

namespace quorvel {

namespace guide {
class GuideState;
}

// The "Model" picker of the training pages, bound to the guide's selected model
// kind: one choice for the whole guide, kept across pages.
class ModelPickerRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int maximumWidth = 320;

    explicit ModelPickerRow(guide::GuideState *state, QWidget *parent = nullptr);

    QComboBox *picker() const { return m_picker; }

private:
    guide::GuideState *m_state;
    QComboBox *m_picker;
};

} // namespace quorvel
