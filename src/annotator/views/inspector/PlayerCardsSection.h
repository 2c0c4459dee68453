#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

namespace quorvel {

class CardStrip;
class PillLabel;
class VisualizerViewModel;

// The player-cards layer's section: "Player Cards (0–2)", the conflicts count
// of the manifest's player cards, Clear All and Add; then the strip of the
// selected player's cards, or "No cards".
class PlayerCardsSection : public QWidget {
    Q_OBJECT
public:
    explicit PlayerCardsSection(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();
    CardStrip *strip() const { return m_strip; }

private:
    VisualizerViewModel &m_model;
    PillLabel *m_conflicts;
    QToolButton *m_clearAll;
    QToolButton *m_add;
    QLabel *m_empty;
    CardStrip *m_strip;
};

} // namespace quorvel
