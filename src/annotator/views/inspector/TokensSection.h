#pragma once

#include <QWidget>

#include <QHash>

#include <vector>

class QLabel;
class QScrollArea;

namespace quorvel {

class TokenCell;
class VisualizerViewModel;

// The tokens layer's section: "Tokens" with the active layer beside it, then
// the selected player's tokens two to a row in a list at most 180 points tall
// that scrolls by itself, or "No tokens".
//
// Cells are made only for the rows in view (and a row either side) and are
// handed on to other tokens as the list scrolls, so a player with thousands
// of tokens costs a screenful of cells, not one widget set per token.
class TokensSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 6;
    static constexpr int kMaximumListHeight = 180;

    explicit TokensSection(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();

    // The cell showing a token now, or none while its row is out of view.
    TokenCell *cellFor(int token) const { return m_bound.value(token, nullptr); }
    // The cells showing tokens now, in token order.
    std::vector<TokenCell *> shownCells() const;
    // Every cell made so far (shown or waiting for a token).
    int madeCells() const { return int(m_made.size()); }
    QScrollArea *list() const { return m_scroll; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Places and binds the cells of the rows in view; releases the others.
    void layoutCells();
    int rowHeight();

    VisualizerViewModel &m_model;
    QLabel *m_layerCaption;
    QLabel *m_empty;
    QScrollArea *m_scroll;
    QWidget *m_grid;
    int m_tokenCount = 0;
    int m_rowHeight = 0;
    std::vector<TokenCell *> m_made;
    std::vector<TokenCell *> m_free;
    QHash<int, TokenCell *> m_bound;
};

} // namespace quorvel
