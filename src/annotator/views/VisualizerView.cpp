#include "annotator/views/VisualizerView.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorCanvas.h"
#include "annotator/views/AnnotatorToolbar.h"
#include "annotator/views/DatasetFolderButton.h"
#include "annotator/views/ManifestNavigator.h"
#include "annotator/views/inspector/AnnotatorInspector.h"
#include "widgets/controls/Divider.h"
#include "widgets/controls/MaterialCard.h"
#include "widgets/regions/KeyCaptureView.h"
#include "widgets/regions/KeyEvent.h"
#include "widgets/style/AppStyle.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace quorvel {

namespace {

VisualizerViewModel::DiscardChoice askAboutUnsavedEdits(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QObject::tr("Unsaved Changes"),
                    QObject::tr("The manifest has changes that are not saved."),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
    box.setObjectName(QStringLiteral("unsavedChangesPrompt"));
    box.setInformativeText(QObject::tr("Save them before opening another manifest?"));
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save: return VisualizerViewModel::DiscardChoice::save;
    case QMessageBox::Discard: return VisualizerViewModel::DiscardChoice::discard;
    default: return VisualizerViewModel::DiscardChoice::cancel;
    }
}

// A column that scrolls up and down only, without a frame of its own.
QScrollArea *annotatorColumnScroll(const QString &name, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(name);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

} // namespace

VisualizerView::VisualizerView(QWidget *parent)
    : QWidget(parent),
      m_model(new VisualizerViewModel(this))
{
    setObjectName(QStringLiteral("visualizerView"));
    m_model->setDiscardPrompt([this] { return askAboutUnsavedEdits(this); });

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(16, 12, 16, 12);
    root->setSpacing(12);

    // ---- header card ----
    // One row when the tab is wide enough; beside the side menu the tool row
    // moves to a second row of its own rather than squeezing the others.
    m_header = new MaterialCard(this);
    m_header->setObjectName(QStringLiteral("annotatorHeader"));
    // Its width follows the tab: the tool row moves instead of setting a minimum.
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *headerColumn = new QVBoxLayout(m_header);
    headerColumn->setContentsMargins(8, 8, 8, 8);
    headerColumn->setSpacing(8);
    m_headerRow = new QHBoxLayout;
    m_headerRow->setSpacing(10);
    m_folderButton = new DatasetFolderButton(m_header);
    connect(m_folderButton, &QPushButton::clicked, this, &VisualizerView::chooseFolder);
    m_headerRow->addWidget(m_folderButton, 0, Qt::AlignTop);
    m_navigator = new ManifestNavigator(*m_model, m_header);
    m_headerRow->addWidget(m_navigator, 0, Qt::AlignTop);
    m_headerRow->addStretch(1);
    m_toolRow = new AnnotatorToolbar(*m_model, m_header);
    m_headerRow->addWidget(m_toolRow, 0, Qt::AlignTop);
    headerColumn->addLayout(m_headerRow);
    m_secondRow = new QHBoxLayout;
    m_secondRow->setSpacing(0);
    m_secondRow->addStretch(1);
    headerColumn->addLayout(m_secondRow);
    root->addWidget(m_header);

    root->addWidget(new Divider(Qt::Horizontal, this));

    // ---- editor area ----
    // The picture and the inspector scroll each on their own: the batch tools
    // at the inspector's foot are reached without scrolling the picture away,
    // and the inspector keeps its place while the picture changes under a run.
    auto *editorRow = new QHBoxLayout;
    editorRow->setSpacing(12);
    m_scroll = annotatorColumnScroll(QStringLiteral("annotatorScroll"), this);
    auto *editor = new QWidget(m_scroll);
    editor->setObjectName(QStringLiteral("annotatorEditor"));
    auto *editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    m_canvas = new AnnotatorCanvas(*m_model, editor);
    editorColumn->addWidget(m_canvas, 0, Qt::AlignTop);
    editorColumn->addStretch(1);
    m_scroll->setWidget(editor);
    editorRow->addWidget(m_scroll, 1);

    m_inspectorScroll = annotatorColumnScroll(QStringLiteral("annotatorInspectorScroll"), this);
    auto *inspectorColumn = new QWidget(m_inspectorScroll);
    inspectorColumn->setObjectName(QStringLiteral("annotatorInspectorColumn"));
    auto *inspectorLayout = new QVBoxLayout(inspectorColumn);
    inspectorLayout->setContentsMargins(0, 0, 0, 0);
    m_inspector = new AnnotatorInspector(*m_model, inspectorColumn);
    // Its whole height, always: the column scrolls instead of squeezing it.
    m_inspector->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    inspectorLayout->addWidget(m_inspector, 0, Qt::AlignTop | Qt::AlignLeft);
    inspectorLayout->addStretch(1);
    m_inspectorScroll->setWidget(inspectorColumn);
    editorRow->addWidget(m_inspectorScroll, 0);
    root->addLayout(editorRow, 1);

    // Previous and next manifest from anywhere on the screen, unless a box is
    // selected: then the keys resize it, as they do on the canvas.
    for (const auto &[key, code] :
         {std::pair{Qt::ALT | Qt::Key_Up, KeyEvent::Code::up}, std::pair{Qt::ALT | Qt::Key_Down, KeyEvent::Code::down},
          std::pair{Qt::CTRL | Qt::Key_Up, KeyEvent::Code::up}, std::pair{Qt::CTRL | Qt::Key_Down, KeyEvent::Code::down}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, code] { m_canvas->handleKey(KeyEvent{code, false, true}); });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (m_model->hasSelection())
            m_model->clearSelection();
    });

    // A box selected from the inspector is edited on the canvas, as one clicked
    // there: the canvas takes the keyboard before the locked section disables
    // the button that was pressed (which would pass focus on to whatever follows).
    connect(m_model, &VisualizerViewModel::boxSelected, this, [this] {
        if (m_canvas->isVisible())
            m_canvas->keyView()->setFocus(Qt::OtherFocusReason);
    });

    connect(m_model, &VisualizerViewModel::changed, this, &VisualizerView::refresh);
    refresh();
}

VisualizerView::~VisualizerView() = default;

void VisualizerView::setBatchToolsFactory(AnnotatorInspector::BatchToolsFactory factory)
{
    m_inspector->setBatchToolsFactory(std::move(factory));
}

void VisualizerView::chooseFolder()
{
    QFileDialog dialog(this, tr("Choose Dataset Folder"));
    dialog.setObjectName(QStringLiteral("datasetFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setDirectory(m_model->folderDialogStart());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_model->chooseFolder(dialog.selectedFiles().constFirst());
}

void VisualizerView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The conflict counts read the index: build it when it is missing for the folder.
    m_model->rebuildHashIndex(false);
}

bool VisualizerView::isHeaderOnOneRow() const
{
    return m_headerRow->indexOf(m_toolRow) >= 0;
}

void VisualizerView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeToolRow();
    // The inspector takes a share of the editor's width within its bounds, so the
    // canvas keeps room beside the side menu; its card strip needs 340 (five
    // columns of at least 60 with their gaps and the column's insets). Its
    // column keeps room for a scroll bar, so one appearing squeezes nothing.
    const QMargins margins = layout()->contentsMargins();
    const int editor = width() - margins.left() - margins.right();
    const int inspector = std::clamp(int(editor * 0.42), AnnotatorInspector::kMinimumWidth,
                                     AnnotatorInspector::kMaximumWidth);
    m_inspector->setFixedWidth(inspector);
    m_inspectorScroll->setFixedWidth(inspector + m_inspectorScroll->verticalScrollBar()->sizeHint().width());
}

void VisualizerView::placeToolRow()
{
    const QMargins margins = layout()->contentsMargins();
    const int available = width() - margins.left() - margins.right() - 16;
    const int oneRow = m_folderButton->width() + 10 + m_navigator->sizeHint().width() + 10 + m_toolRow->width();
    const bool wide = available >= oneRow;
    if (wide == isHeaderOnOneRow())
        return;
    if (wide) {
        m_secondRow->removeWidget(m_toolRow);
        m_headerRow->addWidget(m_toolRow, 0, Qt::AlignTop);
    } else {
        m_headerRow->removeWidget(m_toolRow);
        m_secondRow->addWidget(m_toolRow, 0, Qt::AlignTop);
    }
}

void VisualizerView::refresh()
{
    const VisualizerState &state = m_model->state();
    m_folderButton->setFolder(state.datasetFolder);
    m_navigator->setVisible(state.datasetFolder.has_value());
    // The inspector's column goes with it (it refreshes first, on the same change).
    m_inspectorScroll->setVisible(!m_inspector->isHidden());
}

} // namespace quorvel
