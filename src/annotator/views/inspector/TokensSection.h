#pragma once

#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QScrollArea;

namespace quorvel {

class TokenCell;
class VisualizerViewModel;

// The tokens layer's section: "Tokens" with the active layer beside it, then
// the selected player's tokens two to a row in a list at most 180 points tall
// that scrolls by itself, or "No tokens".
class TokensSection : public QWidget {
    Q_OBJECT
public:
    explicit TokensSection(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();
    const std::vector<TokenCell *> &cells() const { return m_cells; }

private:
    VisualizerViewModel &m_model;
    QLabel *m_layerCaption;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    QGridLayout *m_gridLayout;
    std::vector<TokenCell *> m_cells;
};

} // namespace quorvel
