#pragma once

#include <QWidget>

class QLabel;
class QScrollArea;

namespace quorvel {

class AnnotatorCanvas;
class DatasetFolderButton;
class ManifestNavigator;
class VisualizerViewModel;

// The Annotator tab: a header card with the folder button, the manifest block
// and the tool row, a divider, and a scrolling editor area with the image
// canvas and the inspector column. It owns the controller and only shows its
// state and forwards the user's actions.
class VisualizerView : public QWidget {
    Q_OBJECT
public:
    explicit VisualizerView(QWidget *parent = nullptr);
    ~VisualizerView() override;

    VisualizerViewModel &model() { return *m_model; }

    // The folder button's action: a folder dialog, then the chosen folder opens.
    void chooseFolder();

private:
    void refresh();

    VisualizerViewModel *m_model;
    DatasetFolderButton *m_folderButton;
    ManifestNavigator *m_navigator;
    QWidget *m_toolRow;
    QLabel *m_status;
    AnnotatorCanvas *m_canvas;
    QScrollArea *m_scroll;
};

} // namespace quorvel
