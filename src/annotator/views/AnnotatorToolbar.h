#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;

namespace quorvel {

class AnnotatorRectToggle;
class StatusBadge;
class VisualizerViewModel;

// The tool row at the right of the header card, 379 points wide: deselect; the
// status line over the player picker; "Edit" over "Conflicts"; revert; save.
// A group is there only when it has something to act on (a folder, a loaded
// manifest), and absent groups take no room.
class AnnotatorToolbar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 379;

    explicit AnnotatorToolbar(VisualizerViewModel &model, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(kWidth, 64); }

private:
    void refresh();

    VisualizerViewModel &m_model;
    QPushButton *m_deselect;
    QWidget *m_statusBlock;
    StatusBadge *m_status;
    QComboBox *m_player;
    QWidget *m_playerFiller;
    QWidget *m_editBlock;
    AnnotatorRectToggle *m_edit;
    QPushButton *m_conflicts;
    QPushButton *m_revert;
    QPushButton *m_save;
};

} // namespace quorvel
