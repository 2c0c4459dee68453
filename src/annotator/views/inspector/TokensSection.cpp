#include "annotator/views/inspector/TokensSection.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/inspector/TokenCell.h"
#include "widgets/style/AppStyle.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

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
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_grid = new QWidget(m_scroll);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setHorizontalSpacing(6);
    m_gridLayout->setVerticalSpacing(6);
    m_gridLayout->setColumnStretch(0, 1);
    m_gridLayout->setColumnStretch(1, 1);
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_grid);
    column->addWidget(m_scroll);
}

void TokensSection::refresh()
{
    m_layerCaption->setText(tr("Active layer: ") + EditLayers::title(m_model.state().activeLayer));
    const std::optional<std::size_t> p = m_model.selectedPlayerPosition();
    const std::vector<OCRToken> empty;
    const std::vector<OCRToken> &tokens = p ? m_model.state().manifest->players[*p].tokens : empty;
    m_empty->setVisible(tokens.empty());
    m_scroll->setVisible(!tokens.empty());
    if (m_cells.size() != tokens.size()) {
        for (TokenCell *cell : m_cells) {
            m_gridLayout->removeWidget(cell);
            cell->hide();
            cell->setParent(nullptr);
            cell->deleteLater();
        }
        m_cells.clear();
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            auto *cell = new TokenCell(m_model, int(i), m_grid);
            m_gridLayout->addWidget(cell, int(i / 2), int(i % 2), Qt::AlignTop);
            cell->setVisible(true);
            m_cells.push_back(cell);
        }
    }
    for (std::size_t i = 0; i < tokens.size(); ++i)
        m_cells[i]->refresh(p.value_or(0), tokens[i], m_model.state().selectedTokenIdx == int(i));
    // At most 180 points tall; more tokens scroll inside.
    m_scroll->setFixedHeight(std::min(180, m_grid->sizeHint().height()));
}

} // namespace quorvel
