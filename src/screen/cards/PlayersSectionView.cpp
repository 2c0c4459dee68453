/*
 * Keeps a grid of seat tiles in step with a seat count, a list of readings and two model flags.
 * Each setter returns early when nothing changed; otherwise it stores its input and calls
 * refreshTiles, which grows the tile pool, hands every counted seat its reading and lays out the
 * grid if the count changed. Width changes reach layoutGrid separately, through resizeEvent and
 * the event filter on the body. Clicks on the header, the menu and the tiles leave as signals.
 */
#include "screen/cards/PlayersSectionView.h"

#include "screen/cards/PlayerTileValues.h"
#include "screen/cards/PlayerTileView.h"
#include "widgets/controls/SectionCardHeader.h"
#include "widgets/style/AppStyle.h"
#include "screen/SessionTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

PlayersSectionView::PlayersSectionView(QWidget *parent) : QWidget(parent)
{
    using namespace AppStyle;
    const SectionCardHeader::SectionLayout section =
        SectionCardHeader::createSectionLayout(this, QStringLiteral("person.3"), QStringLiteral("Players"),
                                               QStringLiteral("playersHeader"));
    auto *layout = section.column;
    auto *headerRow = section.headerRow;
    m_header = section.header;
    auto *refreshRow = new QHBoxLayout;
    refreshRow->setSpacing(6);
    refreshRow->addWidget(plainLabel(QStringLiteral("Refresh"), caption(), secondary(), this));
    m_refresh = new QComboBox(this);
    m_refresh->setObjectName(QStringLiteral("tilesRefreshPicker"));
    m_refresh->setFont(caption());
    m_refresh->setFixedWidth(80);
    // The item's data is the interval in seconds that belongs to the rate, so 4 Hz carries 0.25;
    // the lookup and the signal both use this data and not the text.
    m_refresh->addItem(QStringLiteral("4 Hz"), 0.25);
    m_refresh->addItem(QStringLiteral("2 Hz"), 0.5);
    m_refresh->addItem(QStringLiteral("1 Hz"), 1.0);
    m_refresh->setCurrentIndex(0);
    refreshRow->addWidget(m_refresh);
    headerRow->addLayout(refreshRow);

    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("playersBody"));
    m_grid = new QGridLayout(m_body);
    m_grid->setContentsMargins(0, 4, 0, 0);
    m_grid->setHorizontalSpacing(8);
    m_grid->setVerticalSpacing(8);
    // The grid follows the width it is given (columns of at least 180); its
    // current column count must never hold the card wider than its place.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The column count depends on the body's width, so the body's own resizes are watched as well
    // as those of the card.
    m_body->installEventFilter(this);
    layout->addWidget(m_body);

    // The click only asks for the opposite state; m_expanded changes when setExpanded is called in
    // return.
    connect(m_header, &QAbstractButton::clicked, this, [this] { emit expandedChangeRequested(!m_expanded); });
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so
    // setTilesRefreshInterval does not send a request back.
    connect(m_refresh, &QComboBox::activated, this,
            [this](int index) { emit tilesRefreshIntervalChangeRequested(m_refresh->itemData(index).toDouble()); });
}

void PlayersSectionView::setExpanded(bool expanded)
{
    m_expanded = expanded;
    m_header->setExpanded(expanded);
    m_body->setVisible(expanded);
}

void PlayersSectionView::setPlayersCount(int count)
{
    // A negative count becomes 0, which the unsigned conversions in refreshTiles rely on.
    count = std::max(0, count);
    if (count == m_count && count == m_shown)
        return;
    m_count = count;
    refreshTiles();
}

void PlayersSectionView::setDisplayedPlayers(const std::vector<PlayerInfo> &players)
{
    if (players == m_players)
        return;
    m_players = players;
    refreshTiles();
}

void PlayersSectionView::setModelFlags(bool hasPlayerDetector, bool hasClassifier)
{
    if (hasPlayerDetector == m_hasPlayerDetector && hasClassifier == m_hasClassifier)
        return;
    m_hasPlayerDetector = hasPlayerDetector;
    m_hasClassifier = hasClassifier;
    refreshTiles();
}

void PlayersSectionView::setTilesRefreshInterval(double seconds)
{
    // With no match the index stays -1, which leaves the combo box without a selected item.
    int found = -1;
    for (int i = 0; i < m_refresh->count(); ++i)
        if (std::abs(m_refresh->itemData(i).toDouble() - seconds) < 1e-9)
            found = i;
    if (m_refresh->currentIndex() != found)
        m_refresh->setCurrentIndex(found);
}

PlayerTileView *PlayersSectionView::tile(int index) const
{
    // A pooled tile beyond the shown count gives null too, although the widget still exists.
    return index >= 0 && index < m_shown ? m_tiles[std::size_t(index)] : nullptr;
}

void PlayersSectionView::refreshTiles()
{
    // This is taken before m_shown is updated below. New tiles start hidden and receive their
    // reading before layoutGrid shows them, so a tile never appears with the values of an earlier
    // use.
    const bool countChanged = m_shown != m_count;
    while (m_tiles.size() < std::size_t(m_count)) {
        auto *tile = new PlayerTileView(int(m_tiles.size()), m_body);
        connect(tile, &PlayerTileView::clicked, this,
                [this](int index) { emit selectROIRequested(SessionTexts::seatRegionId(index)); });
        tile->hide();
        m_tiles.push_back(tile);
    }
    for (int i = 0; i < m_count; ++i) {
        // A seat past the end of the readings gets null: with 6 seats and 4 readings, tiles 4 and
        // 5 show placeholders.
        const PlayerInfo *reading = std::size_t(i) < m_players.size() ? &m_players[std::size_t(i)] : nullptr;
        m_tiles[std::size_t(i)]->setReading(reading, m_hasPlayerDetector, m_hasClassifier);
    }
    if (countChanged) {
        // layoutGrid reads m_shown to decide which tiles to place, so it must be set first.
        m_shown = m_count;
        layoutGrid();
    }
}

void PlayersSectionView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (PlayerTileValues::gridColumns(m_body->width()) != m_columns)
        layoutGrid();
}

bool PlayersSectionView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_body && event->type() == QEvent::Resize
        && PlayerTileValues::gridColumns(m_body->width()) != m_columns)
        layoutGrid();
    return QWidget::eventFilter(watched, event);
}

void PlayersSectionView::layoutGrid()
{
    m_columns = PlayerTileValues::gridColumns(m_body->width());
    // Removing a tile from the layout neither hides nor deletes it; it stays a child of the body,
    // and the pool's pointer stays valid.
    for (PlayerTileView *tile : m_tiles)
        m_grid->removeWidget(tile);
    for (int i = 0; i < int(m_tiles.size()); ++i) {
        PlayerTileView *tile = m_tiles[std::size_t(i)];
        if (i < m_shown) {
            // Tiles fill row by row: with 3 columns, tile 4 goes to row 1, column 1. gridColumns
            // returns at least 1, so the division is always defined.
            m_grid->addWidget(tile, i / m_columns, i % m_columns);
            tile->show();
        } else {
            tile->hide();
        }
    }
    // A grid layout keeps a column's stretch after the column is emptied, so unused ones are set
    // back to 0; otherwise going from 4 columns to 2 would still leave space for the empty ones.
    for (int c = 0; c < 9; ++c)
        m_grid->setColumnStretch(c, c < m_columns ? 1 : 0);
}

} // namespace quorvel
