#pragma once

#include "annotator/VisualizerViewModel.h"

#include <QWidget>

class QPushButton;

namespace quorvel {

class AnnotatorRectInfoButton;

// One token of the tokens list: its text as a button that selects it, the
// coordinates button, and "Name", "Stack" and "Bet", which take the token as
// that value of the player. The list hands a cell from token to token as it
// scrolls; bind() tells it which one it shows now.
class TokenCell : public QWidget {
    Q_OBJECT
public:
    explicit TokenCell(VisualizerViewModel &model, QWidget *parent = nullptr);

    // Shows the token at position `index` of the player's list. Its text is
    // shown as read: an "&" is a character, never a shortcut mark.
    void bind(int index, std::size_t playerPosition, const OCRToken &token, bool selected);
    int index() const { return m_index; }
    // The token's text as the button shows it (cut in the middle when long).
    QString shownText() const;
    QPushButton *textButton() const { return m_text; }
    QPushButton *assignButton(VisualizerViewModel::TokenField field) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    VisualizerViewModel &m_model;
    int m_index = -1;
    QString m_shown;
    std::size_t m_playerPosition = 0;
    bool m_selected = false;
    QPushButton *m_text;
    AnnotatorRectInfoButton *m_info;
    QPushButton *m_assign[3];
};

} // namespace quorvel
