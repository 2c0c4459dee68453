#pragma once

#include "recognition/types/PlayerInfo.h"
#include "screen/cards/PlayerTileValues.h"

#include <QWidget>

#include <vector>

class QLabel;
class QHBoxLayout;

namespace quorvel {

class PillLabel;
class PlayingCardBadge;

// One seat of the players card: seat number, name, stack, bet and what is known
// of the cards. A tile lives as long as its seat is shown and is handed each new
// reading; it changes only the parts whose values changed, so an unchanged
// refresh allocates nothing.
class PlayerTileView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCardsRowFixedHeight = 40;

    explicit PlayerTileView(int index, QWidget *parent = nullptr);

    int index() const { return m_index; }
    // `player` null: the seat has no reading.
    void setReading(const PlayerInfo *player, bool hasPlayerDetector, bool hasClassifier);

    QString nameText() const;
    QString stackText() const;
    QString betText() const;
    PlayerTileValues::CardsIndicator cardsIndicator() const { return m_indicator; }
    QList<PlayingCardBadge *> visibleBadges() const;

signals:
    void clicked(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setIndicator(PlayerTileValues::CardsIndicator indicator);
    void setCards(const std::vector<Card> &cards);

    int m_index;
    QLabel *m_seat;
    QLabel *m_name;
    QLabel *m_stack;
    QLabel *m_bet;
    QLabel *m_dash;
    PillLabel *m_none;
    PillLabel *m_detected;
    QWidget *m_badgeStrip;
    QHBoxLayout *m_badgeRow;
    std::vector<PlayingCardBadge *> m_badges; // a pool: grown, never shrunk
    std::size_t m_badgesShown = 0;
    QString m_nameValue;
    QString m_stackValue;
    QString m_betValue;
    PlayerTileValues::CardsIndicator m_indicator = PlayerTileValues::CardsIndicator::dash;
    bool m_first = true;
};

} // namespace quorvel
