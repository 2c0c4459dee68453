/*
 * Lays out a row of card columns and keeps their number and width in step with what it is told to
 * show. refresh() rebuilds the row when the number of boxes changes, then hands the player and the
 * width to the columns and takes the height of the tallest. A resize calls refresh() again with
 * the position and count of the last call.
 */
#include "annotator/views/inspector/CardStrip.h"

#include <QHBoxLayout>

namespace quorvel {

CardStrip::CardStrip(VisualizerViewModel &model, CardColumn::Kind kind, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_kind(kind)
{
    setObjectName(kind == CardColumn::Kind::player ? QStringLiteral("playerCardStrip") : QStringLiteral("boardCardStrip"));
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(kSpacing);
    m_row->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMinimumHeight(245);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

int CardStrip::columnWidth(int width)
{
    // The 20 points are the four 5-point gaps between five columns: a strip of 345 gives 65, one
    // of 300 gives 56 and is raised to 60.
    return std::max(60, (width - 20) / kColumns);
}

void CardStrip::refresh(std::size_t playerPosition, int boxes)
{
    m_playerPosition = playerPosition;
    const int shown = std::clamp(boxes, 0, kColumns);
    if (int(m_columns.size()) != shown) {
        // Later, not now: the change may come from a click inside a column.
        for (QWidget *w : m_columns) {
            m_row->removeWidget(w);
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        for (QWidget *w : m_fillers) {
            m_row->removeWidget(w);
            w->setParent(nullptr);
            w->deleteLater();
        }
        // The pointers leave both lists at once, as the widgets behind them are deleted once
        // control is back in the event loop.
        m_columns.clear();
        m_fillers.clear();
        for (int i = 0; i < shown; ++i) {
            auto *column = new CardColumn(m_model, m_kind, i, this);
            m_row->addWidget(column, 0, Qt::AlignTop);
            column->setVisible(true);
            m_columns.push_back(column);
        }
        for (int i = shown; i < kColumns; ++i) {
            auto *filler = new QWidget(this);
            m_row->addWidget(filler);
            filler->setVisible(true);
            m_fillers.push_back(filler);
        }
    }
    const int width = columnWidth(this->width());
    int tallest = 245;
    for (CardColumn *column : m_columns) {
        column->refresh(playerPosition, width);
        tallest = std::max(tallest, column->sizeHint().height());
    }
    for (QWidget *filler : m_fillers)
        filler->setFixedWidth(width);
    setFixedHeight(tallest);
}

void CardStrip::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int width = columnWidth(this->width());
    // refresh() sets the strip's own height, which can bring another resize; the width check stops
    // the cycle once the columns have the new width.
    if (!m_columns.empty() && m_columns.front()->width() != width)
        refresh(m_playerPosition, int(m_columns.size()));
}

} // namespace quorvel
