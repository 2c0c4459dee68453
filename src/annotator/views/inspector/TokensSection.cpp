/*
 * Shows a player's tokens in two columns, with cells made for the rows near the view rather than
 * for the whole list. refresh() takes the token count from the model and sizes the grid to the
 * full list, so the scroll bar has the right range; layoutCells() then places cells over the
 * visible part. Scrolling and a resized viewport call layoutCells() again. A cell is either in
 * m_bound, under its token's index, or in m_free awaiting reuse, and m_made lists both kinds.
 */
#include "annotator/views/inspector/TokensSection.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/inspector/TokenCell.h"
#include "widgets/style/AppStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel {

TokensSection::TokensSection(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("tokensSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *header = new QHBoxLayout;
    header->addWidget(AppStyle::plainLabel(tr("Tokens"), AppStyle::subheadline(), QColor(), this));
    header->addStretch(1);
    m_layerCaption = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), this);
    header->addWidget(m_layerCaption);
    column->addLayout(header);

    m_empty = AppStyle::plainLabel(tr("No tokens"), AppStyle::caption(), AppStyle::secondary(), this);
    m_empty->setObjectName(QStringLiteral("noTokensLabel"));
    column->addWidget(m_empty);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("tokensScroll"));
    // The grid's height is the whole list's; its width follows the viewport.
    m_scroll->setWidgetResizable(false);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid = new QWidget(m_scroll);
    m_grid->setObjectName(QStringLiteral("tokensGrid"));
    m_scroll->setWidget(m_grid);
    // The cells sit on the inspector's own card, as the other sections do
    // (setWidget turns the grid's fill on).
    m_scroll->viewport()->setAutoFillBackground(false);
    m_grid->setAutoFillBackground(false);
    m_scroll->viewport()->installEventFilter(this);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, &TokensSection::layoutCells);
    column->addWidget(m_scroll);
}

std::vector<TokenCell *> TokensSection::shownCells() const
{
    std::vector<int> tokens(m_bound.keyBegin(), m_bound.keyEnd());
    // Sorted so that the cells come in list order, whatever order m_bound gives its keys in.
    std::sort(tokens.begin(), tokens.end());
    std::vector<TokenCell *> cells;
    for (int token : tokens)
        cells.push_back(m_bound.value(token));
    return cells;
}

int TokensSection::rowHeight()
{
    if (m_rowHeight == 0) {
        // Every cell has the same rows, so one measures them all.
        auto *probe = new TokenCell(m_model, m_grid);
        m_rowHeight = probe->sizeHint().height();
        probe->hide();
        // The probe goes into the pool and later shows a token like the other cells.
        m_made.push_back(probe);
        m_free.push_back(probe);
    }
    return m_rowHeight;
}

void TokensSection::refresh()
{
    m_layerCaption->setText(tr("Active layer: ") + EditLayers::title(m_model.state().activeLayer));
    const std::optional<std::size_t> p = m_model.selectedPlayerPosition();
    m_tokenCount = p ? int(m_model.state().manifest->players[*p].tokens.size()) : 0;
    m_empty->setVisible(m_tokenCount == 0);
    m_scroll->setVisible(m_tokenCount > 0);
    // Rounded up, so an odd last token gets a row of its own: 5 tokens make 3 rows with 2 gaps
    // between them.
    const int rows = (m_tokenCount + 1) / 2;
    const int listHeight = rows == 0 ? 0 : rows * rowHeight() + (rows - 1) * kSpacing;
    // At most 180 points tall; more tokens scroll inside.
    m_scroll->setFixedHeight(std::min(kMaximumListHeight, listHeight));
    // Before layoutCells(), which takes the cell width from the grid.
    m_grid->resize(m_scroll->viewport()->width(), listHeight);
    layoutCells();
}

bool TokensSection::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        // A scroll bar that appears or goes can change the viewport's width; the grid follows it
        // and keeps its height.
        m_grid->resize(m_scroll->viewport()->width(), m_grid->height());
        layoutCells();
    }
    return QWidget::eventFilter(watched, event);
}

void TokensSection::layoutCells()
{
    const std::optional<std::size_t> p = m_model.selectedPlayerPosition();
    const std::vector<OCRToken> *tokens = p ? &m_model.state().manifest->players[*p].tokens : nullptr;
    // A scroll can come after the model has changed and before refresh() has run, so the smaller
    // count keeps the index inside the token list.
    const int count = tokens ? std::min(m_tokenCount, int(tokens->size())) : 0;

    // The rows in view and one either side.
    int first = 0;
    int last = -1;
    if (count > 0) {
        const int pitch = rowHeight() + kSpacing;
        const int top = m_scroll->verticalScrollBar()->value();
        // The larger of the two, so a viewport that has not yet taken its new height doesn't leave
        // visible rows without cells.
        const int height = std::max(m_scroll->viewport()->height(), m_scroll->height());
        first = std::max(0, top / pitch - 1);
        // With a pitch of 60, a scroll position of 130 and a height of 180, the first row is 130 /
        // 60 - 1 = 1 and the last 310 / 60 + 1 = 6, so tokens 2 to 13 get cells. With 11 tokens
        // the last row is 5 and the last token 10.
        last = std::min((count + 1) / 2 - 1, (top + height) / pitch + 1);
    }
    const int firstToken = first * 2;
    const int lastToken = std::min(count - 1, last * 2 + 1);

    // Cells out of range are released before new ones are needed, so scrolling reuses them. For an
    // empty list lastToken is -1 and the loop releases every cell.
    for (auto it = m_bound.begin(); it != m_bound.end();) {
        if (it.key() < firstToken || it.key() > lastToken) {
            it.value()->hide();
            m_free.push_back(it.value());
            it = m_bound.erase(it);
        } else {
            ++it;
        }
    }
    // Past this point tokens is not null, as a count above 0 needs a selected player.
    if (count == 0)
        return;
    const int width = m_grid->width();
    const int cellWidth = std::max(10, (width - kSpacing) / 2);
    const int pitch = rowHeight() + kSpacing;
    for (int i = firstToken; i <= lastToken; ++i) {
        TokenCell *cell = m_bound.value(i, nullptr);
        if (!cell) {
            if (m_free.empty()) {
                cell = new TokenCell(m_model, m_grid);
                m_made.push_back(cell);
            } else {
                cell = m_free.back();
                m_free.pop_back();
            }
            m_bound.insert(i, cell);
        }
        // Even indices go left and odd ones right: token 5 is in the right column of row 2. The
        // geometry comes before bind(), which measures the text against the cell's width.
        cell->setGeometry((i % 2) * (cellWidth + kSpacing), (i / 2) * pitch, cellWidth, rowHeight());
        // Cells that kept their token are bound again too, since its text, the selection or the
        // width may have changed.
        cell->bind(i, p.value_or(0), (*tokens)[std::size_t(i)], m_model.state().selectedTokenIdx == i);
        cell->show();
    }
}

} // namespace quorvel
