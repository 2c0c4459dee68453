#pragma once

#include <QWidget>

class QToolButton;

namespace quorvel {

class ElidedLabel;
class VisualizerViewModel;

// The selected player's Name, Stack and Bet side by side, each in a rounded
// cell with a trash button that clears the value and its token.
class PlayerValuesSection : public QWidget {
    Q_OBJECT
public:
    explicit PlayerValuesSection(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();
    // The value a cell shows: the text, or "—" when missing or empty.
    QString shownValue(int cell) const;

private:
    VisualizerViewModel &m_model;
    ElidedLabel *m_values[3];
    QToolButton *m_clear[3];
};

} // namespace quorvel
