/*
 * Builds, updates and paints one seat as a rounded, clickable tile. The constructor creates every
 * variant of the cards row side by side and leaves the dash visible. Each reading then enters
 * through setReading, which derives the values with PlayerTileValues, compares them with the
 * stored copies and touches a label only on a difference. The cards take a second path:
 * setIndicator picks the visible variant and setCards fills a pool of badges that outlives the
 * single reading. The stored values and the widgets must change together, or a later comparison
 * would skip a needed update.
 */
#include "screen/cards/PlayerTileView.h"

#include "widgets/controls/PillLabel.h"
#include "widgets/controls/PlayingCardBadge.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/BandedShape.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The round seat number: orange for the hero (with the ink that reads on it),
// pale accent otherwise.
class SeatBadge : public QLabel {
public:
    SeatBadge(int number, bool hero, QWidget *parent) : QLabel(QString::number(number), parent), m_hero(hero)
    {
        setFixedSize(26, 26);
        setAlignment(Qt::AlignCenter);
        QFont font = AppStyle::caption();
        font.setWeight(QFont::DemiBold);
        setFont(font);
        AppStyle::setTextColor(this, hero ? AppStyle::inkOn(AppStyle::orange()) : palette().color(QPalette::WindowText));
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner scope ends this painter before QLabel paints the number, because a widget
            // can have only one active painter at a time. The disc is drawn first so that the
            // number lies on top of it.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_hero ? AppStyle::orange() : AppStyle::accent(0.15));
            painter.drawEllipse(QRectF(rect()));
        }
        QLabel::paintEvent(event);
    }

private:
    bool m_hero;
};

} // namespace

PlayerTileView::PlayerTileView(int index, QWidget *parent) : QWidget(parent), m_index(index)
{
    using namespace AppStyle;
    setObjectName(QStringLiteral("playerTile%1").arg(index));
    setCursor(Qt::PointingHandCursor);
    // The grid decides the width (columns of at least 180); the content never
    // widens a column, long names are cut instead.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(180);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    // Seats count from 0 in the code and from 1 on screen: index 0 is the hero and shows "1".
    m_seat = new SeatBadge(index + 1, index == 0, this);
    m_seat->setObjectName(QStringLiteral("seatBadge"));
    layout->addWidget(m_seat, 0, Qt::AlignTop);

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    m_name = plainLabel(QStringLiteral("—"), subheadline(), QColor(), this);
    m_name->setObjectName(QStringLiteral("playerName"));
    m_name->setMinimumWidth(10);
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_name);
    auto *amounts = new QHBoxLayout;
    amounts->setSpacing(10);
    m_stack = plainLabel(QStringLiteral("Stack: —"), caption(), secondary(), this);
    m_stack->setObjectName(QStringLiteral("playerStack"));
    m_bet = plainLabel(QStringLiteral("Bet: —"), caption(), secondary(), this);
    m_bet->setObjectName(QStringLiteral("playerBet"));
    amounts->addWidget(m_stack);
    amounts->addWidget(m_bet);
    amounts->addStretch(1);
    column->addLayout(amounts);

    auto *cardsRowHost = new QWidget(this);
    // The fixed height keeps the tile equally tall whether the row holds a dash, a pill or badges,
    // so a new reading does not move the rows below.
    cardsRowHost->setFixedHeight(kCardsRowFixedHeight);
    auto *cardsRow = new QHBoxLayout(cardsRowHost);
    cardsRow->setContentsMargins(0, 0, 0, 0);
    cardsRow->setSpacing(6);
    cardsRow->addWidget(plainLabel(QStringLiteral("Cards:"), caption(), secondary(), cardsRowHost));
    m_dash = plainLabel(QStringLiteral("—"), caption(), secondary(), cardsRowHost);
    m_dash->setObjectName(QStringLiteral("cardsDash"));
    m_none = new PillLabel(QStringLiteral("none"), secondary(), gray(0.08), 6, 3, cardsRowHost);
    m_none->setObjectName(QStringLiteral("cardsNone"));
    m_none->setFont(caption());
    m_detected = new PillLabel(QStringLiteral("detected"), orange(), orange(0.1), 6, 3, cardsRowHost);
    m_detected->setObjectName(QStringLiteral("cardsDetected"));
    m_detected->setFont(caption());
    m_badgeStrip = new QWidget(cardsRowHost);
    m_badgeStrip->setObjectName(QStringLiteral("cardsBadges"));
    m_badgeRow = new QHBoxLayout(m_badgeStrip);
    m_badgeRow->setContentsMargins(0, 0, 0, 0);
    m_badgeRow->setSpacing(6);
    cardsRow->addWidget(m_dash);
    cardsRow->addWidget(m_none);
    cardsRow->addWidget(m_detected);
    cardsRow->addWidget(m_badgeStrip);
    cardsRow->addStretch(1);
    // Only the dash stays visible, which matches the initial value of m_indicator.
    m_none->hide();
    m_detected->hide();
    m_badgeStrip->hide();
    column->addWidget(cardsRowHost);
    layout->addLayout(column, 1);
}

QString PlayerTileView::nameText() const { return m_name->text(); }
QString PlayerTileView::stackText() const { return m_stack->text(); }
QString PlayerTileView::betText() const { return m_bet->text(); }

void PlayerTileView::setReading(const PlayerInfo *player, bool hasPlayerDetector, bool hasClassifier)
{
    // Each value is compared before anything is built, so equal readings cost
    // only the comparisons.
    const QString name = PlayerTileValues::name(player);
    // On the first reading the stored value is still an empty string, so m_first forces the text
    // through whatever the comparison says. The tooltip carries the full name for when the label
    // is cut.
    if (m_first || name != m_nameValue) {
        m_nameValue = name;
        m_name->setText(name);
        m_name->setToolTip(name);
    }
    const QString stack = PlayerTileValues::stack(player);
    // The value is stored without its "Stack: " prefix, so the comparison needs no string to be
    // built.
    if (m_first || stack != m_stackValue) {
        m_stackValue = stack;
        m_stack->setText(QStringLiteral("Stack: ") + stack);
    }
    const QString bet = PlayerTileValues::bet(player);
    if (m_first || bet != m_betValue) {
        m_betValue = bet;
        m_bet->setText(QStringLiteral("Bet: ") + bet);
    }
    const auto indicator = PlayerTileValues::cardsIndicator(player, hasPlayerDetector, hasClassifier);
    if (m_first || indicator != m_indicator)
        setIndicator(indicator);
    // The player is not null here, since cardsIndicator returns badges only for a reading with at
    // least one card. This runs even when the indicator is unchanged, because the cards themselves
    // may differ.
    if (indicator == PlayerTileValues::CardsIndicator::badges)
        setCards(player->cards);
    m_first = false;
}

void PlayerTileView::setIndicator(PlayerTileValues::CardsIndicator indicator)
{
    using CI = PlayerTileValues::CardsIndicator;
    m_indicator = indicator;
    m_dash->setVisible(indicator == CI::dash);
    m_none->setVisible(indicator == CI::none);
    m_detected->setVisible(indicator == CI::detected);
    m_badgeStrip->setVisible(indicator == CI::badges);
}

void PlayerTileView::setCards(const std::vector<Card> &cards)
{
    // Badges are added only when a reading has more cards than any before it: after readings of 2,
    // 1 and 2 cards the pool still holds the same two badges. The strip owns them as their parent.
    while (m_badges.size() < cards.size()) {
        auto *badge = new PlayingCardBadge(QString(), m_badgeStrip);
        m_badgeRow->addWidget(badge);
        m_badges.push_back(badge);
        // A new badge stays hidden until its text is set. Growth means there are more cards than
        // were shown before, so the visibility loop below is sure to run and show it.
        badge->hide();
    }
    for (std::size_t i = 0; i < cards.size(); ++i)
        m_badges[i]->setRaw(cards[i].raw);
    // Visibility changes only with the count. Going from 2 cards to 1 hides the second badge and
    // keeps it for later use.
    if (m_badgesShown != cards.size()) {
        for (std::size_t i = 0; i < m_badges.size(); ++i)
            m_badges[i]->setVisible(i < cards.size());
        m_badgesShown = cards.size();
    }
}

QList<PlayingCardBadge *> PlayerTileView::visibleBadges() const
{
    QList<PlayingCardBadge *> shown;
    // m_badgesShown keeps its last count while the strip is hidden, so the indicator has to be
    // checked first; otherwise badges from an earlier reading would be reported.
    if (m_indicator != PlayerTileValues::CardsIndicator::badges)
        return shown;
    for (std::size_t i = 0; i < m_badgesShown && i < m_badges.size(); ++i)
        shown.append(m_badges[i]);
    return shown;
}

void PlayerTileView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hero = m_index == 0;
    // The inset is half the pen width (2 for the hero, 1 otherwise), so the centred stroke stays
    // inside the widget and is not clipped at its edges.
    const double inset = hero ? 1.0 : 0.5;
    const QRectF body = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    BandedShape::fill(painter, body, 8, AppStyle::gray(0.06));
    BandedShape::stroke(painter, body, 8, hero ? QPen(AppStyle::orange(0.6), 2) : QPen(AppStyle::gray(0.15), 1));
}

void PlayerTileView::mouseReleaseEvent(QMouseEvent *event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so the
    // position is checked: dragging off the tile before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_index);
    QWidget::mouseReleaseEvent(event);
}

} // namespace quorvel
