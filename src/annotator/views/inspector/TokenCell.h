#pragma once

#include "annotator/VisualizerViewModel.h"

#include <QWidget>

class QPushButton;

namespace quorvel {

class AnnotatorRectInfoButton;

// One token of the tokens list: its text as a button that selects it, the
// coordinates button, and "Name", "Stack" and "Bet", which take the token as
// that value of the player.
class TokenCell : public QWidget {
    Q_OBJECT
public:
    TokenCell(VisualizerViewModel &model, int index, QWidget *parent = nullptr);

    void refresh(std::size_t playerPosition, const OCRToken &token, bool selected);
    QPushButton *textButton() const { return m_text; }
    QPushButton *assignButton(VisualizerViewModel::TokenField field) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VisualizerViewModel &m_model;
    const int m_index;
    std::size_t m_playerPosition = 0;
    bool m_selected = false;
    QPushButton *m_text;
    AnnotatorRectInfoButton *m_info;
    QPushButton *m_assign[3];
};

} // namespace quorvel
