#pragma once

#include "annotator/views/inspector/AnnotatorInspector.h"

#include <QWidget>

class QHBoxLayout;
class QScrollArea;

namespace quorvel {

class AnnotatorCanvas;
class AnnotatorToolbar;
class DatasetFolderButton;
class ManifestNavigator;
class VisualizerViewModel;

// The Annotator tab: a header card with the folder button, the manifest block
// and the tool row, a divider, and the editor area: the image canvas and the
// inspector column beside it, each scrolling on its own. It owns the controller and only shows its
// state and forwards the user's actions.
class VisualizerView : public QWidget {
    Q_OBJECT
public:
    explicit VisualizerView(QWidget *parent = nullptr);
    ~VisualizerView() override;

    VisualizerViewModel &model() { return *m_model; }
    AnnotatorInspector *inspector() const { return m_inspector; }
    // Where the inspector's batch tools come from (none are shown without).
    void setBatchToolsFactory(AnnotatorInspector::BatchToolsFactory factory);

    // The folder button's action: a folder dialog, then the chosen folder opens.
    void chooseFolder();
    // Whether the tool row sits beside the folder button and the manifest block
    // (else on a row of its own below them).
    bool isHeaderOnOneRow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void placeToolRow();

    VisualizerViewModel *m_model;
    QWidget *m_header;
    QHBoxLayout *m_headerRow;
    QHBoxLayout *m_secondRow;
    DatasetFolderButton *m_folderButton;
    ManifestNavigator *m_navigator;
    AnnotatorToolbar *m_toolRow;
    AnnotatorCanvas *m_canvas;
    AnnotatorInspector *m_inspector;
    QScrollArea *m_scroll;
    QScrollArea *m_inspectorScroll;
};

} // namespace quorvel
