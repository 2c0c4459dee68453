#pragma once

#include "recognition/types/OCRROIConfig.h"

#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

class AdaptiveGridLayout;
class RectEditorView;
class SectionCardHeader;

// The last card of the Session column, "Layout": the table region, the board
// area and one area per seat as numbers (shown in every tile by "Expand
// fields"), the seat count (2…9) and a "Select" per region that edits it alone
// on the preview. The card shows the configuration it is given and reports each
// edit; it stores nothing of its own.
class ROISettingsSectionView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinPlayers = 2;
    static constexpr int kMaxPlayers = 9;

    explicit ROISettingsSectionView(QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const OCRROIConfig &config() const { return m_config; }
    void setConfig(const OCRROIConfig &config);
    int playersCount() const { return m_playersCount; }
    void setPlayersCount(int count);
    bool expandAll() const { return m_expandAll; }
    void setExpandAll(bool expandAll);

    // "9 Players", "1 Player".
    static QString playersCountText(int count);

    // The editors of the tiles, in tile order (table, board, seats); empty while
    // the fields are hidden.
    std::vector<RectEditorView *> editors() const;
    // What the seat-count buttons do, public so tests drive them as the user would.
    void stepPlayersCount(int direction);

signals:
    void expandedChangeRequested(bool expanded);
    // The configuration after an edit of one of its rectangles.
    void configEdited(const OCRROIConfig &config);
    // The seat count after a step: first the new count to keep...
    void playersCountEdited(int count);
    // ...then the notice that it changed here.
    void playersCountChanged(int count);
    void selectROIRequested(const QString &regionId);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tile {
        QWidget *widget = nullptr;
        QWidget *divider = nullptr;
        RectEditorView *editor = nullptr;
    };

    void buildTiles();
    Tile makeTile(const QString &title, const QString &regionId, const QString &label,
                  std::function<Rect()> read, std::function<void(const Rect &)> write,
                  std::function<std::optional<Rect>()> container);
    void layoutGrids();
    void refreshEditors();
    void updateExpandButton();
    void edit(const OCRROIConfig &config);

    OCRROIConfig m_config;
    int m_playersCount = 9;
    bool m_expanded = true;
    bool m_expandAll = false;

    SectionCardHeader *m_header;
    QPushButton *m_expandAllButton;
    QWidget *m_body;
    // Tiles reflow into as many columns as the card's width holds.
    AdaptiveGridLayout *m_regionGrid;
    AdaptiveGridLayout *m_seatGrid;
    QLabel *m_countLabel;
    QToolButton *m_minus;
    QToolButton *m_plus;
    std::vector<Tile> m_regionTiles;
    std::vector<Tile> m_seatTiles;
};

} // namespace quorvel
