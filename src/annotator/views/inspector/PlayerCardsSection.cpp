/*
 * Connects the player-card buttons to the model and mirrors the selected player's card boxes. The
 * click handlers pass a change to the model and leave the widgets as they are. refresh() brings
 * the badge, the buttons and the strip in line with the state, so it has to run after the
 * selection or the cards change.
 */
#include "annotator/views/inspector/PlayerCardsSection.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/inspector/CardStrip.h"
#include "widgets/controls/PillLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

PlayerCardsSection::PlayerCardsSection(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("playerCardsSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 5);
    header->addWidget(AppStyle::plainLabel(tr("Player Cards (0\u20132)"), AppStyle::subheadline(), QColor(), this));
    header->addStretch(1);
    m_conflicts = new PillLabel(QString(), AppStyle::red(), AppStyle::red(0.08), 6, 3, this);
    m_conflicts->setObjectName(QStringLiteral("playerConflictsBadge"));
    m_conflicts->setFont(AppStyle::caption());
    header->addWidget(m_conflicts);
    const QColor ink = palette().color(QPalette::ButtonText);
    m_clearAll = new QToolButton(this);
    m_clearAll->setObjectName(QStringLiteral("clearPlayerCardsButton"));
    m_clearAll->setIcon(SymbolGlyph::icon(QStringLiteral("trash"), AppStyle::red(), 14));
    m_clearAll->setToolTip(tr("Clear All"));
    // The player is looked up at the click, so a new selection needs no new connection; with none
    // selected the click does nothing.
    connect(m_clearAll, &QToolButton::clicked, this, [this] {
        if (const std::optional<std::size_t> p = m_model.selectedPlayerPosition())
            m_model.clearPlayerCards(*p);
    });
    header->addWidget(m_clearAll);
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addPlayerCardButton"));
    m_add->setIcon(SymbolGlyph::icon(QStringLiteral("plus"), ink, 14));
    m_add->setToolTip(tr("Add"));
    connect(m_add, &QToolButton::clicked, this, [this] {
        if (const std::optional<std::size_t> p = m_model.selectedPlayerPosition())
            m_model.addPlayerCard(*p);
    });
    header->addWidget(m_add);
    column->addLayout(header);

    m_empty = AppStyle::plainLabel(tr("No cards"), AppStyle::caption(), AppStyle::secondary(), this);
    m_empty->setObjectName(QStringLiteral("noCardsLabel"));
    column->addWidget(m_empty);
    m_strip = new CardStrip(m_model, CardColumn::Kind::player, this);
    column->addWidget(m_strip);
}

void PlayerCardsSection::refresh()
{
    const std::optional<std::size_t> p = m_model.selectedPlayerPosition();
    // The manifest is read only when a player is selected. Without one the count is 0, which looks
    // the same as a player with no cards.
    const int boxes = p ? int(m_model.state().manifest->players[*p].hypothesis.cardsRects.size()) : 0;
    const int conflicts = m_model.playerConflictCount();
    m_conflicts->setVisible(conflicts >= 1);
    m_conflicts->setText(tr("Conflicts: ") + QString::number(conflicts));
    // At 0 boxes there is nothing to clear; at kMaxPlayerCards there is no room to add.
    m_clearAll->setEnabled(boxes > 0);
    m_add->setEnabled(boxes < VisualizerViewModel::kMaxPlayerCards);
    m_empty->setVisible(boxes == 0);
    m_strip->setVisible(boxes > 0);
    // Called with 0 boxes too, so that the hidden strip drops the columns of the previous player;
    // position 0 then reaches no column.
    m_strip->refresh(p.value_or(0), boxes);
}

} // namespace quorvel
