#pragma once

#include "recognition/types/PlayerInfo.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QGridLayout;

namespace quorvel {

class PlayerTileView;
class SectionCardHeader;

// The players card: one tile per seat in use (readings beyond the count are not
// shown, seats without a reading show placeholders), the "Refresh" rate menu,
// and a click on a tile asks for that seat's region to be edited.
class PlayersSectionView : public QWidget {
    Q_OBJECT
public:
    explicit PlayersSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setPlayersCount(int count);
    void setDisplayedPlayers(const std::vector<PlayerInfo> &players);
    void setModelFlags(bool hasPlayerDetector, bool hasClassifier);
    // Shows the menu item of this interval (none when it is not one of 0.25, 0.5, 1).
    void setTilesRefreshInterval(double seconds);

    int shownTileCount() const { return m_shown; }
    PlayerTileView *tile(int index) const;
    int columnCount() const { return m_columns; }

signals:
    void expandedChangeRequested(bool expanded);
    void tilesRefreshIntervalChangeRequested(double seconds);
    // A tile was clicked: the seat's region id ("p2_area" for the third tile).
    void selectROIRequested(const QString &regionId);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshTiles();
    void layoutGrid();

    SectionCardHeader *m_header;
    QComboBox *m_refresh;
    QWidget *m_body;
    QGridLayout *m_grid;
    std::vector<PlayerTileView *> m_tiles; // a pool: grown, never shrunk
    std::vector<PlayerInfo> m_players;
    int m_count = 0;
    int m_shown = 0;
    int m_columns = 0;
    bool m_expanded = true;
    bool m_hasPlayerDetector = false;
    bool m_hasClassifier = false;
};

} // namespace quorvel
