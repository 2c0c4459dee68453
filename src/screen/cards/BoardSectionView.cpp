/*
 * Builds the board card and keeps its badges, pot text and model status in step with the values it
 * is given. setModelFlags and setBoard compare new values with the stored ones and pass card
 * changes to updateCards, which alone decides between the badge strip and the dash. The
 * constructor creates the widgets first and then calls updateCards to set the empty state. A
 * header click only emits a request; the card opens or closes when setExpanded is called.
 */
#include "screen/cards/BoardSectionView.h"

#include "widgets/controls/PlayingCardBadge.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/style/AppStyle.h"
#include "screen/SessionTexts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorvel {

BoardSectionView::BoardSectionView(QWidget *parent) : QWidget(parent)
{
    using namespace AppStyle;
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("square.grid.3x3"), QStringLiteral("Board"),
                                               QStringLiteral("boardHeader"));
    auto *layout = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    // This text must match the initial flags, both false, because setModelFlags returns early when
    // it is given those values.
    m_status = plainLabel(SessionTexts::boardModelStatus(false, false), caption(), secondary(), this);
    m_status->setObjectName(QStringLiteral("boardModelStatus"));
    headerRow->addWidget(m_status);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("boardBody"));
    auto *body = new QVBoxLayout(m_body);
    body->setContentsMargins(0, 4, 0, 0);
    body->setSpacing(8);

    auto *cardsRow = new QHBoxLayout;
    cardsRow->setSpacing(8);
    cardsRow->addWidget(plainLabel(QStringLiteral("Cards:"), subheadline(), QColor(), m_body));
    m_cardsScroll = new QScrollArea(m_body);
    m_cardsScroll->setObjectName(QStringLiteral("boardCardsScroll"));
    m_cardsScroll->setFrameShape(QFrame::NoFrame);
    m_cardsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cardsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the strip fill the viewport, so the stretch after the badges can push them to the left.
    m_cardsScroll->setWidgetResizable(true);
    m_cardsScroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *strip = new QWidget;
    strip->setAutoFillBackground(false);
    m_badgeRow = new QHBoxLayout(strip);
    m_badgeRow->setContentsMargins(0, 0, 0, 0);
    m_badgeRow->setSpacing(6);
    m_badgeRow->addStretch(1);
    // The scroll area takes ownership of the strip, which was created without a parent.
    m_cardsScroll->setWidget(strip);
    m_cardsScroll->viewport()->setAutoFillBackground(false);
    // A temporary badge supplies the height, so the row is as tall as a badge before any exists.
    m_cardsScroll->setFixedHeight(PlayingCardBadge().sizeHint().height());
    cardsRow->addWidget(m_cardsScroll, 1);
    m_noCards = plainLabel(QStringLiteral("—"), subheadline(), secondary(), m_body);
    m_noCards->setObjectName(QStringLiteral("boardNoCards"));
    cardsRow->addWidget(m_noCards);
    cardsRow->addStretch(1);
    body->addLayout(cardsRow);

    auto *potRow = new QHBoxLayout;
    potRow->setSpacing(8);
    potRow->addWidget(plainLabel(QStringLiteral("Pot:"), subheadline(), QColor(), m_body));
    m_pot = plainLabel(QStringLiteral("—"), headline(), secondary(), m_body);
    m_pot->setObjectName(QStringLiteral("boardPot"));
    potRow->addWidget(m_pot);
    potRow->addStretch(1);
    body->addLayout(potRow);
    layout->addWidget(m_body);

    // m_expanded stays unchanged here, so the signal carries the opposite of the state now shown.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    updateCards();
    m_initialised = true;
}

void BoardSectionView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
}

void BoardSectionView::setModelFlags(bool hasBoardDetector, bool hasClassifier)
{
    if (hasBoardDetector == m_hasBoardDetector && hasClassifier == m_hasClassifier)
        return;
    m_hasBoardDetector = hasBoardDetector;
    m_hasClassifier = hasClassifier;
    m_status->setText(SessionTexts::boardModelStatus(hasBoardDetector, hasClassifier));
    // The classifier flag also decides whether badges may show, so the cards are laid out again
    // even though the board is the same.
    updateCards();
}

void BoardSectionView::setBoard(const std::vector<Card> &displayedBoardCards,
                                const std::optional<QString> &displayedPot)
{
    if (displayedBoardCards != m_cards) {
        m_cards = displayedBoardCards;
        updateCards();
    }
    // m_potText starts out empty, so a first call without a pot would look unchanged;
    // m_hasPotShown makes that first call set the text and colour anyway.
    if (displayedPot != m_potText || !m_hasPotShown) {
        m_hasPotShown = true;
        m_potText = displayedPot;
        m_pot->setText(displayedPot ? *displayedPot : QStringLiteral("—"));
        AppStyle::setTextColor(m_pot, displayedPot ? palette().color(QPalette::WindowText)
                                                       : AppStyle::secondary());
    }
}

// Fits the badge pool to m_cards. Going from three cards to five creates badges 3 and 4; going
// back to three hides those two and keeps them for reuse.
void BoardSectionView::updateCards()
{
    // Without a classifier the dash is shown even when there are cards.
    const bool showBadges = m_hasClassifier && !m_cards.empty();
    while (m_badges.size() < m_cards.size()) {
        auto *badge = new PlayingCardBadge(QString(), m_cardsScroll->widget());
        badge->setObjectName(QStringLiteral("boardCard%1").arg(m_badges.size()));
        // The pool size is the index just before the trailing stretch, which keeps badges in board
        // order and the stretch last.
        m_badgeRow->insertWidget(int(m_badges.size()), badge);
        m_badges.push_back(badge);
    }
    for (std::size_t i = 0; i < m_badges.size(); ++i) {
        const bool used = showBadges && i < m_cards.size();
        if (used)
            m_badges[i]->setRaw(m_cards[i].raw);
        // Asking relative to the strip reads the badge's own state. Plain isVisible would also be
        // false in a collapsed card or a hidden window, and would cause needless changes.
        if (m_badges[i]->isVisibleTo(m_cardsScroll->widget()) != used)
            m_badges[i]->setVisible(used);
    }
    m_cardsScroll->setVisible(showBadges);
    m_noCards->setVisible(!showBadges);
}

QList<PlayingCardBadge *> BoardSectionView::visibleBadges() const
{
    QList<PlayingCardBadge *> shown;
    // Covers both the dash state and a collapsed card, since the scroll area lies inside m_body.
    // The window itself need not be on screen.
    if (!m_cardsScroll->isVisibleTo(this))
        return shown;
    for (PlayingCardBadge *badge : m_badges)
        if (badge->isVisibleTo(m_cardsScroll->widget()))
            shown.append(badge);
    return shown;
}

} // namespace quorvel
