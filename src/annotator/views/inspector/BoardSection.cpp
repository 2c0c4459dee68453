/*
 * Lays out the board cards and the pot once, then lets refresh() decide what is shown, enabled and
 * written in them. The buttons call the model directly and change nothing here themselves; the new
 * state becomes visible when the owner next calls refresh(). The constructor does not call it, so
 * texts such as the pot button's stay empty until the first refresh.
 */
#include "annotator/views/inspector/BoardSection.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/inspector/AnnotatorRectInfoButton.h"
#include "annotator/views/inspector/CardStrip.h"
#include "annotator/views/inspector/CardThumbnail.h"
#include "widgets/controls/Divider.h"
#include "widgets/controls/PillLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The order is that of the buttons from left to right. The length must match m_remove and the
// loops in the constructor and in refresh(), which pair button i with entry i.
constexpr int kRemoveCounts[] = {5, 2, 1};

} // namespace

BoardSection::BoardSection(VisualizerViewModel &model, QWidget *parent)
    : QWidget(parent),
      m_model(model)
{
    setObjectName(QStringLiteral("boardSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    const QColor ink = palette().color(QPalette::ButtonText);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 5);
    header->addWidget(AppStyle::plainLabel(tr("Board Cards (0\u20135)"), AppStyle::subheadline(), QColor(), this));
    header->addStretch(1);
    m_conflicts = new PillLabel(QString(), AppStyle::red(), AppStyle::red(0.08), 6, 3, this);
    m_conflicts->setObjectName(QStringLiteral("boardConflictsBadge"));
    m_conflicts->setFont(AppStyle::caption());
    header->addWidget(m_conflicts);
    // Each button captures its own count by value, so the handler does not depend on the loop
    // variable after the constructor ends.
    for (int i = 0; i < 3; ++i) {
        const int count = kRemoveCounts[i];
        m_remove[i] = new QPushButton(QStringLiteral("\u2212%1").arg(count), this);
        m_remove[i]->setObjectName(QStringLiteral("removeBoardCards%1").arg(count));
        // The text's width plus 20 keeps the three buttons narrow enough to share the header with
        // the title, the badge and Add.
        m_remove[i]->setFixedWidth(m_remove[i]->fontMetrics().horizontalAdvance(m_remove[i]->text()) + 20);
        connect(m_remove[i], &QPushButton::clicked, this, [this, count] { m_model.removeLastBoardCards(count); });
        header->addWidget(m_remove[i]);
    }
    m_add = new QToolButton(this);
    m_add->setObjectName(QStringLiteral("addBoardCardButton"));
    m_add->setIcon(SymbolGlyph::icon(QStringLiteral("plus"), ink, 14));
    m_add->setToolTip(tr("Add"));
    connect(m_add, &QToolButton::clicked, &m_model, &VisualizerViewModel::addBoardCard);
    header->addWidget(m_add);
    column->addLayout(header);

    m_empty = AppStyle::plainLabel(tr("No board cards"), AppStyle::caption(), AppStyle::secondary(), this);
    m_empty->setObjectName(QStringLiteral("noBoardCardsLabel"));
    column->addWidget(m_empty);
    m_strip = new CardStrip(m_model, CardColumn::Kind::board, this);
    column->addWidget(m_strip);

    column->addSpacing(4);
    column->addWidget(new Divider(Qt::Horizontal, this));
    column->addSpacing(4);

    auto *potRow = new QHBoxLayout;
    m_pot = new QPushButton(this);
    m_pot->setObjectName(QStringLiteral("potButton"));
    // One slot serves both states of the button; refresh() changes just its text, from "Add Pot"
    // to "Pot" once a pot box exists.
    connect(m_pot, &QPushButton::clicked, &m_model, &VisualizerViewModel::addOrSelectPot);
    potRow->addWidget(m_pot);
    m_potInfo = new AnnotatorRectInfoButton(this);
    potRow->addWidget(m_potInfo);
    // Pushes the trash button to the right edge, away from the button that adds or selects the
    // pot.
    potRow->addStretch(1);
    m_removePot = new QToolButton(this);
    m_removePot->setObjectName(QStringLiteral("removePotButton"));
    m_removePot->setIcon(SymbolGlyph::icon(QStringLiteral("trash"), AppStyle::red(), 14));
    m_removePot->setToolTip(tr("Remove the pot box"));
    connect(m_removePot, &QToolButton::clicked, &m_model, &VisualizerViewModel::removePot);
    potRow->addWidget(m_removePot);
    column->addLayout(potRow);

    auto *preview = new QHBoxLayout;
    preview->setSpacing(10);
    m_potPicture = new CardThumbnail(AppStyle::red(), this);
    m_potPicture->setObjectName(QStringLiteral("potPicture"));
    m_potPicture->setSide(64);
    preview->addWidget(m_potPicture, 0, Qt::AlignTop);
    auto *details = new QVBoxLayout;
    details->setSpacing(4);
    auto *valueRow = new QHBoxLayout;
    valueRow->setSpacing(6);
    valueRow->addWidget(AppStyle::plainLabel(tr("Value"), AppStyle::caption(), QColor(), this));
    m_potValue = AppStyle::plainLabel(QString(), AppStyle::monospacedDigits(AppStyle::caption()), AppStyle::secondary(),
                                      this);
    m_potValue->setObjectName(QStringLiteral("potValue"));
    valueRow->addWidget(m_potValue, 1);
    details->addLayout(valueRow);
    auto *readRow = new QHBoxLayout;
    readRow->setSpacing(8);
    m_readPot = new QPushButton(tr("OCR Pot Now"), this);
    m_readPot->setObjectName(QStringLiteral("readPotButton"));
    m_readPot->setIcon(SymbolGlyph::icon(QStringLiteral("text.viewfinder"), ink, 14));
    m_readPot->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_readPot, &QPushButton::clicked, &m_model, &VisualizerViewModel::startPotOCR);
    readRow->addWidget(m_readPot);
    m_potHint = AppStyle::plainLabel(tr("Set potRect to enable OCR"), AppStyle::caption(), AppStyle::secondary(), this);
    m_potHint->setObjectName(QStringLiteral("potHint"));
    m_potHint->setWordWrap(true);
    readRow->addWidget(m_potHint, 1);
    // Takes up the free width when the hint is hidden, so the read button stays at the left; while
    // the hint is visible its stretch of 1 gets that width instead.
    readRow->addStretch(0);
    details->addLayout(readRow);
    details->addStretch(1);
    preview->addLayout(details, 1);
    column->addLayout(preview);
}

void BoardSection::refresh()
{
    const VisualizerState &state = m_model.state();
    // Everything below reads the manifest's table. Without a manifest the widgets keep their last
    // contents.
    if (!state.manifest)
        return;
    const DatasetManifest::Table &table = state.manifest->table;
    // A missing list and an empty one both count as no cards.
    const int boxes = table.boardCardsRects ? int(table.boardCardsRects->size()) : 0;
    const int conflicts = m_model.boardConflictCount();
    m_conflicts->setVisible(conflicts >= 1);
    m_conflicts->setText(tr("Conflicts: ") + QString::number(conflicts));
    // A button works when the board has at least as many boxes as it removes: with 3 boxes, the
    // one for 5 is disabled and those for 2 and 1 are enabled.
    for (int i = 0; i < 3; ++i)
        m_remove[i]->setEnabled(boxes >= kRemoveCounts[i]);
    // At the limit Add is disabled here, which keeps the button from asking for a card beyond it.
    m_add->setEnabled(boxes < VisualizerViewModel::kMaxBoardCards);
    // The label and the strip exclude each other, so one of them is visible for any number of
    // boxes.
    m_empty->setVisible(boxes == 0);
    m_strip->setVisible(boxes > 0);
    m_strip->refresh(0, boxes);

    const bool hasPot = table.potRect.has_value();
    m_pot->setText(hasPot ? tr("Pot") : tr("Add Pot"));
    // Without a box there is no rectangle to show, and reading the empty optional would be
    // undefined, so the button is hidden and setRect() is skipped.
    m_potInfo->setVisible(hasPot);
    if (hasPot)
        m_potInfo->setRect(*table.potRect);
    m_removePot->setEnabled(hasPot);
    m_potPicture->setPicture(m_model.potCropImage());
    // The stored value does not depend on the box: it is shown even when no pot box exists, and a
    // dash appears when no value is stored.
    m_potValue->setText(table.pot.value_or(QStringLiteral("\u2014")));
    // Reading needs a box to read from and a loaded board image, and a run in progress must end
    // before another can be started here.
    m_readPot->setEnabled(hasPot && state.boardImage && !m_model.isPotOCRRunning());
    m_potHint->setVisible(!hasPot);
}

} // namespace quorvel
