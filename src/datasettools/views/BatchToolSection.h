#pragma once

#include "datasettools/batch/BatchToolsController.h"

#include <QWidget>

class QAbstractButton;
class QBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace quorvel {

struct VisualizerState;

// One section of the batch-tools panel: a title with a help button, the tool's
// options on a framed card, Preview and Run, a busy bar while the tool runs,
// and the tool's last status lines. Options and status live in the Annotator's
// state; the section only shows and edits them.
class BatchToolSection : public QWidget {
    Q_OBJECT

public:
    static constexpr int paramColumnWidth = 280;
    static constexpr int actionColumnWidth = 120;
    static constexpr int runSide = 52;

    BatchToolSection(BatchToolsController *controller, BatchToolsController::Tool tool, QWidget *parent = nullptr);

    BatchToolsController::Tool tool() const { return m_tool; }
    QString title() const;
    QPushButton *previewButton() const { return m_preview; }
    QPushButton *runButton() const { return m_run; }
    // The help text's popup, shown while the state's flag for it is on.
    QWidget *helpPopup() const { return m_popup; }

    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAbstractButton *addToggle(QVBoxLayout *card, const QString &title, const QString &symbol, const QString &help,
                               bool VisualizerState::*field);
    void addSlider(QVBoxLayout *card, const QString &label, double minimum, double maximum,
                   double VisualizerState::*field);
    bool VisualizerState::*popupFlag() const;
    void showHelp(bool shown);
    // Preview, Run and the status lines beside the options where the section is
    // wide enough for both columns, else below them at the options' width (the
    // Annotator's inspector beside the side menu).
    void placeActions();

    BatchToolsController *m_controller;
    BatchToolsController::Tool m_tool;
    QLabel *m_title = nullptr;
    QToolButton *m_info = nullptr;
    QWidget *m_popup = nullptr;
    QBoxLayout *m_body = nullptr;
    QWidget *m_actions = nullptr;
    QPushButton *m_preview = nullptr;
    QPushButton *m_run = nullptr;
    // The action button that had the keyboard when a run disabled it: the
    // section holds the focus meanwhile and hands it back afterwards.
    QPushButton *m_focusedAction = nullptr;
    QProgressBar *m_busy = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_secondStatus = nullptr;
    // After this tool's run rewrote the open manifest's file under edits made
    // meanwhile: what a save would do, where the user just looked.
    QLabel *m_unsavedEdits = nullptr;
    QAbstractButton *m_potToggle = nullptr;
    std::vector<std::pair<QAbstractButton *, bool VisualizerState::*>> m_toggles;
    std::vector<std::tuple<QSlider *, QLabel *, double VisualizerState::*>> m_sliders;
};

} // namespace quorvel
