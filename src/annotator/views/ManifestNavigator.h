#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QStringListModel;

namespace quorvel {

class VisualizerViewModel;

// The header's manifest block: the manifest picker over the folder's manifest
// files, and below it First, Previous, the position caption, Next and Last.
// A folder of thousands of manifests costs the picker one model reset.
class ManifestNavigator : public QWidget {
    Q_OBJECT
public:
    explicit ManifestNavigator(VisualizerViewModel &model, QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(193, 64); }

private:
    void refreshList();
    void refresh();

    VisualizerViewModel &m_model;
    QStringListModel *m_names;
    QComboBox *m_picker;
    QPushButton *m_first;
    QPushButton *m_previous;
    QLabel *m_caption;
    QPushButton *m_next;
    QPushButton *m_last;
};

} // namespace quorvel
