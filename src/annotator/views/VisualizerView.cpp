#include "annotator/views/VisualizerView.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorCanvas.h"
#include "annotator/views/DatasetFolderButton.h"
#include "annotator/views/ManifestNavigator.h"
#include "widgets/controls/MaterialCard.h"
#include "widgets/style/AppStyle.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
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
    auto *header = new MaterialCard(this);
    header->setObjectName(QStringLiteral("annotatorHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(8, 8, 8, 8);
    headerRow->setSpacing(10);
    m_folderButton = new DatasetFolderButton(header);
    connect(m_folderButton, &QPushButton::clicked, this, &VisualizerView::chooseFolder);
    headerRow->addWidget(m_folderButton, 0, Qt::AlignTop);
    m_navigator = new ManifestNavigator(*m_model, header);
    headerRow->addWidget(m_navigator, 0, Qt::AlignTop);
    headerRow->addStretch(1);
    m_toolRow = new QWidget(header);
    m_toolRow->setObjectName(QStringLiteral("annotatorToolRow"));
    m_toolRow->setFixedSize(379, 64);
    auto *toolRow = new QHBoxLayout(m_toolRow);
    toolRow->setContentsMargins(0, 0, 0, 0);
    m_status = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), m_toolRow);
    m_status->setObjectName(QStringLiteral("annotatorStatus"));
    toolRow->addWidget(m_status);
    headerRow->addWidget(m_toolRow, 0, Qt::AlignTop);
    root->addWidget(header);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    root->addWidget(divider);

    // ---- editor area ----
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("annotatorScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *editor = new QWidget(m_scroll);
    editor->setObjectName(QStringLiteral("annotatorEditor"));
    auto *editorColumn = new QVBoxLayout(editor);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(12);
    auto *editorRow = new QHBoxLayout;
    editorRow->setSpacing(12);
    m_canvas = new AnnotatorCanvas(*m_model, editor);
    editorRow->addWidget(m_canvas, 1, Qt::AlignTop);
    editorColumn->addLayout(editorRow);
    editorColumn->addStretch(1);
    m_scroll->setWidget(editor);
    root->addWidget(m_scroll, 1);

    // Previous and next manifest from anywhere on the screen.
    for (const auto &[key, offset] : {std::pair{Qt::ALT | Qt::Key_Up, -1}, std::pair{Qt::ALT | Qt::Key_Down, 1},
                                      std::pair{Qt::CTRL | Qt::Key_Up, -1}, std::pair{Qt::CTRL | Qt::Key_Down, 1}}) {
        auto *shortcut = new QShortcut(QKeySequence(key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, offset] { m_model->stepManifest(offset); });
    }

    connect(m_model, &VisualizerViewModel::changed, this, &VisualizerView::refresh);
    refresh();
}

VisualizerView::~VisualizerView() = default;

void VisualizerView::chooseFolder()
{
    QFileDialog dialog(this, tr("Choose Dataset Folder"));
    dialog.setObjectName(QStringLiteral("datasetFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (m_model->state().datasetFolder)
        dialog.setDirectory(*m_model->state().datasetFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_model->chooseFolder(dialog.selectedFiles().constFirst());
}

void VisualizerView::refresh()
{
    const VisualizerState &state = m_model->state();
    m_folderButton->setFolder(state.datasetFolder);
    m_navigator->setVisible(state.datasetFolder.has_value());
    m_status->setText(state.datasetFolder ? state.status : QString());
}

} // namespace quorvel
