#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace quorvel {

class AnnotatorRectInfoButton;
class CardStrip;
class CardThumbnail;
class PillLabel;
class VisualizerViewModel;

// The board layer's section: "Board Cards (0–5)" with the conflicts count,
// "−5", "−2", "−1" and Add; the strip of board cards or "No board cards"; then
// the pot: "Add Pot" (or "Pot", which selects it), its coordinates and trash,
// and its picture beside the stored value and "OCR Pot Now".
class BoardSection : public QWidget {
    Q_OBJECT
public:
    explicit BoardSection(VisualizerViewModel &model, QWidget *parent = nullptr);

    void refresh();
    CardStrip *strip() const { return m_strip; }

private:
    VisualizerViewModel &m_model;
    PillLabel *m_conflicts;
    QPushButton *m_remove[3];
    QToolButton *m_add;
    QLabel *m_empty;
    CardStrip *m_strip;
    QPushButton *m_pot;
    AnnotatorRectInfoButton *m_potInfo;
    QToolButton *m_removePot;
    CardThumbnail *m_potPicture;
    QLabel *m_potValue;
    QPushButton *m_readPot;
    QLabel *m_potHint;
};

} // namespace quorvel
