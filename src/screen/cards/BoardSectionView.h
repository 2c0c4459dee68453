#pragma once

#include "recognition/types/Card.h"

#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QHBoxLayout;
class QScrollArea;

namespace quorvel {

class PlayingCardBadge;
class SectionCardHeader;

// The board card: the community cards as badges and the pot as read, with the
// loaded card models in its header. Updates only what changed, reusing its
// badges, so a refresh with the same board touches nothing.
class BoardSectionView : public QWidget {
    Q_OBJECT
public:
    explicit BoardSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setBoard(const std::vector<Card> &displayedBoardCards, const std::optional<QString> &displayedPot);
    void setModelFlags(bool hasBoardDetector, bool hasClassifier);

    // The badges on show, in board order.
    QList<PlayingCardBadge *> visibleBadges() const;

signals:
    void expandedChangeRequested(bool expanded);

private:
    void updateCards();

    SectionCardHeader *m_header;
    QLabel *m_status;
    QWidget *m_body;
    QScrollArea *m_cardsScroll;
    QHBoxLayout *m_badgeRow;
    QLabel *m_noCards;
    QLabel *m_pot;
    std::vector<PlayingCardBadge *> m_badges; // a pool: grown, never shrunk
    bool m_expanded = true;
    bool m_hasBoardDetector = false;
    bool m_hasClassifier = false;
    bool m_hasPotShown = false;
    std::vector<Card> m_cards;
    std::optional<QString> m_potText;
    bool m_initialised = false;
};

} // namespace quorvel
