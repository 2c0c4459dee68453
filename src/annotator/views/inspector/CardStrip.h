#pragma once

#include "annotator/views/inspector/CardColumn.h"

#include <QWidget>

#include <vector>

class QHBoxLayout;

namespace quorvel {

// The strip of card columns of the player-cards and board sections: one
// column per box, at most five, each a fifth of the strip wide (at least 60
// points), empty places filling the rest so a column keeps its width.
class CardStrip : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumns = 5;
    static constexpr int kSpacing = 5;

    CardStrip(VisualizerViewModel &model, CardColumn::Kind kind, QWidget *parent = nullptr);

    // The column width for a strip `width` points wide: max(60, ⌊(width − 20) / 5⌋).
    static int columnWidth(int width);

    void refresh(std::size_t playerPosition, int boxes);
    const std::vector<CardColumn *> &columns() const { return m_columns; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    VisualizerViewModel &m_model;
    const CardColumn::Kind m_kind;
    QHBoxLayout *m_row;
    std::vector<CardColumn *> m_columns;
    std::vector<QWidget *> m_fillers;
    std::size_t m_playerPosition = 0;
};

} // namespace quorvel
