/*
 * Lays out the form for merging two datasets and keeps it in step with its view model. Control
 * handlers write single fields of CombinerState through setOption, and refresh copies the whole
 * state back into the widgets whenever the model reports a change. The widgets therefore hold no
 * settings of their own. Because refresh touches controls whose signals lead back to the model, it
 * either blocks those signals or relies on ones that only user input emits. The card builders must
 * run before the first refresh, since they fill in the widget pointers it uses.
 */
#include "datasettools/views/CombinerView.h"

#include "datasettools/combiner/CombinerViewModel.h"
#include "datasettools/views/ToolScreenColumn.h"
#include "datasettools/views/ToolSectionCard.h"
#include "widgets/controls/Divider.h"
#include "widgets/controls/ElidedLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Tells the user which kind of dataset fits the chosen target; runNote gives the longer version
// beside the Combine button. A new target needs a case in both functions, or its notes stay blank.
QString pickerNote(CombinerTarget target)
{
    switch (target) {
    case CombinerTarget::boardDetector:
        return QStringLiteral("Merge Create ML Object Detection datasets for board cards (annotations/board_cards.json "
                              "+ board_*.png).");
    case CombinerTarget::playerZones:
        return QStringLiteral("Merge Create ML Object Detection datasets for player zones (annotations/player_zones.json "
                              "+ player_*.png).");
    case CombinerTarget::cardClassifier:
        return QStringLiteral("Merge Image Classification datasets (Training/Validation/<Label>/*.png).");
    }
    // Reached only by a value that matches no case above; the note is then empty text.
    return QString();
}

QString runNote(CombinerTarget target)
{
    switch (target) {
    case CombinerTarget::boardDetector:
        return QStringLiteral("Expects two folders that contain images (board_*.png) and annotations/board_cards.json. "
                              "Produces <Output>/<Name>/ with merged images and annotations.");
    case CombinerTarget::playerZones:
        return QStringLiteral("Expects two folders that contain images (player_*.png) and annotations/player_zones.json. "
                              "Produces <Output>/<Name>/ with merged images and annotations.");
    case CombinerTarget::cardClassifier:
        return QStringLiteral("Expects two folders that contain Training/ and Validation/ subfolders with per-class "
                              "images. Produces <Output>/<Name>/Training and Validation merged. Optionally deduplicates "
                              "by content hash.");
    }
    return QString();
}

// Wrapping lets long text grow downwards instead of forcing the column to be as wide as the
// sentence.
QLabel *secondaryText(const QString &text, const QFont &font, QWidget *parent)
{
    QLabel *label = AppStyle::plainLabel(text, font, AppStyle::secondary(), parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// The model is a child of the view, so Qt deletes it together with the view and no destructor is
// needed here.
CombinerView::CombinerView(QWidget *parent) : QWidget(parent), m_model(new CombinerViewModel(this))
{
    setObjectName(QStringLiteral("combinerView"));
    QVBoxLayout *column = ToolScreenColumn::install(this, QStringLiteral("combinerScroll"));
    // The widget that carries the column's layout, not the view itself, is the parent for what is
    // created directly here. The card builders pass the view as parent instead, and adding their
    // cards to the column moves them under this widget.
    QWidget *content = column->parentWidget();
    QFont large = AppStyle::title2();
    large.setBold(true);
    column->addWidget(AppStyle::plainLabel(QStringLiteral("Combiner"), large, QColor(), content));
    column->addWidget(secondaryText(
        QStringLiteral("Combine two (or more in the future) datasets into a single dataset for one of your models."),
        font(), content));
    column->addWidget(targetCard());
    column->addWidget(inputsCard());
    column->addWidget(outputCard());
    auto *options = new ToolSectionCard(QStringLiteral("Options (Classifier)"), content);
    m_deduplicate = new QCheckBox(QStringLiteral("Deduplicate by content hash"), options);
    m_deduplicate->setObjectName(QStringLiteral("deduplicateByContentToggle"));
    options->body()->addWidget(m_deduplicate);
    // Kept so that refresh can hide the whole card, title included, when the target has no use for
    // its option.
    m_options = options;
    column->addWidget(m_options);
    column->addWidget(runCard());
    column->addStretch(1);

    connect(m_deduplicate, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&CombinerState::deduplicateClassifierByHash, on); });
    // Connected once every card exists. The direct call after it fills the form from the model's
    // initial state, because nothing has reported a change yet.
    connect(m_model, &CombinerViewModel::changed, this, &CombinerView::refresh);
    refresh();
}

// Builds the row of target buttons and the note under it. No button is checked and the note is
// empty at this point; refresh sets both from the state.
QWidget *CombinerView::targetCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Target Model"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(AppStyle::plainLabel(QStringLiteral("Model"), font(), QColor(), card));
    // A segmented control: one checkable button per target, side by side.
    auto *segments = new QHBoxLayout;
    segments->setSpacing(0);
    // The group's ids are the enum values cast to int. That lets the click handler turn an id
    // straight back into a CombinerTarget, and lets refresh find the button for the current target
    // without a separate table.
    m_targets = new QButtonGroup(card);
    m_targets->setExclusive(true);
    for (CombinerTarget target : CombinerTargets::all()) {
        auto *segment = new QPushButton(CombinerTargets::title(target), card);
        segment->setObjectName(QStringLiteral("targetSegment%1").arg(int(target)));
        segment->setCheckable(true);
        m_targets->addButton(segment, int(target));
        segments->addWidget(segment);
    }
    row->addLayout(segments);
    row->addStretch(1);
    card->body()->addLayout(row);
    m_targetNote = secondaryText(QString(), AppStyle::caption(), card);
    m_targetNote->setObjectName(QStringLiteral("targetNote"));
    card->body()->addWidget(m_targetNote);
    // idClicked is emitted for a user's click but not for setChecked, so refresh can move the
    // selection without sending it back to the model as a new choice.
    connect(m_targets, &QButtonGroup::idClicked, this,
            [this](int id) { m_model->setOption(&CombinerState::target, CombinerTarget(id)); });
    return card;
}

// Makes one line with a button and the path it chose. The row is returned for the caller to place,
// while the path label comes back through the path argument, so that refresh can reach it later.
// The name argument is a prefix: chooseInputA gives the object names chooseInputAButton and
// chooseInputAPath.
QWidget *CombinerView::folderRow(ToolSectionCard *card, const QString &title, const QString &symbol,
                                 const QString &name, ElidedLabel **path, const std::function<void()> &choose)
{
    auto *row = new QWidget(card);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *button = new QPushButton(SymbolGlyph::icon(symbol, palette().color(QPalette::ButtonText)), title, row);
    button->setObjectName(name + QStringLiteral("Button"));
    layout->addWidget(button);
    *path = new ElidedLabel(row);
    (*path)->setObjectName(name + QStringLiteral("Path"));
    (*path)->setFont(AppStyle::caption());
    (*path)->setTextColor(AppStyle::secondary());
    // The stretch gives the label the width the button leaves over.
    layout->addWidget(*path, 1);
    // The connection keeps its own copy of the function, so a temporary passed by the caller is
    // fine.
    connect(button, &QPushButton::clicked, this, choose);
    return row;
}

QWidget *CombinerView::inputsCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Input Datasets"), this);
    // Makes the click handler for one input from a pointer to its state field, so both rows share
    // the same code. The inner function captures that pointer by value because it runs long after
    // inputsCard has returned.
    const auto chooser = [this](std::optional<QString> CombinerState::*field) {
        return [this, field] {
            // A cancelled dialog clears the choice.
            m_model->setOption(field, pickFolder(this, false));
        };
    };
    card->body()->addWidget(folderRow(card, QStringLiteral("Choose Dataset A…"), QStringLiteral("folder"),
                                      QStringLiteral("chooseInputA"), &m_inputA, chooser(&CombinerState::inputA)));
    card->body()->addWidget(folderRow(card, QStringLiteral("Choose Dataset B…"), QStringLiteral("folder"),
                                      QStringLiteral("chooseInputB"), &m_inputB, chooser(&CombinerState::inputB)));
    return card;
}

QWidget *CombinerView::outputCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Output"), this);
    card->body()->addWidget(folderRow(card, QStringLiteral("Choose Output Folder…"), QStringLiteral("externaldrive"),
                                      QStringLiteral("chooseOutput"), &m_output, [this] {
                                          // Unlike the inputs, the output may be a folder the user
                                          // creates in the dialog. Cancelling here also stores an
                                          // empty choice.
                                          m_model->setOption(&CombinerState::outputFolder, pickFolder(this, true));
                                      }));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(AppStyle::plainLabel(QStringLiteral("Result name:"), font(), QColor(), card));
    m_name = new QLineEdit(card);
    m_name->setObjectName(QStringLiteral("resultNameField"));
    m_name->setPlaceholderText(QStringLiteral("MergedDataset"));
    m_name->setFixedWidth(240);
    row->addWidget(m_name);
    row->addStretch(1);
    card->body()->addLayout(row);
    // textEdited fires for typing but not for setText, so the name that refresh writes is not
    // reported back as an edit. The placeholder is only a hint: it never reaches the model as
    // text.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->setOption(&CombinerState::outputName, text); });
    return card;
}

QWidget *CombinerView::runCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Run"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_combine = new QPushButton(
        SymbolGlyph::icon(QStringLiteral("square.stack.3d.down.right.fill"), palette().color(QPalette::ButtonText)),
        QStringLiteral("Combine"), card);
    m_combine->setObjectName(QStringLiteral("combineButton"));
    row->addWidget(m_combine, 0, Qt::AlignTop);
    m_progress = new QProgressBar(card);
    m_progress->setObjectName(QStringLiteral("combineProgress"));
    // Equal minimum and maximum make Qt show a moving bar with no percentage, as the view displays
    // only that a merge is running, not how far it has come.
    m_progress->setRange(0, 0);
    m_progress->setMaximumWidth(160);
    m_progress->hide();
    row->addWidget(m_progress, 0, Qt::AlignTop);
    m_status = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), card);
    m_status->setObjectName(QStringLiteral("combineStatus"));
    m_status->setWordWrap(true);
    // Lets the user select and copy the message.
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(m_status, 1);
    card->body()->addLayout(row);
    auto *rule = new QWidget(card);
    auto *ruleLayout = new QVBoxLayout(rule);
    ruleLayout->setContentsMargins(0, 4, 0, 4);
    ruleLayout->addWidget(new Divider(Qt::Horizontal, rule));
    card->body()->addWidget(rule);
    m_runNote = secondaryText(QString(), AppStyle::caption(), card);
    m_runNote->setObjectName(QStringLiteral("runNote"));
    card->body()->addWidget(m_runNote);
    connect(m_combine, &QPushButton::clicked, m_model, &CombinerViewModel::combine);
    return card;
}

// Blocks in the dialog's own event loop until the user decides, and returns nothing when no folder
// was accepted. Callers store the result as it is, which is how a cancel turns into a cleared
// field.
std::optional<QString> CombinerView::pickFolder(QWidget *parent, bool allowNewFolder)
{
    QFileDialog dialog(parent, QStringLiteral("Choose Folder"));
    dialog.setObjectName(QStringLiteral("combinerFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // A read-only dialog offers no way to create folders, which suits picking an input that must
    // already exist.
    dialog.setOption(QFileDialog::ReadOnly, !allowNewFolder);
    // The second test also protects the constFirst call below, which must not be used on an empty
    // list.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

// Copies the model's state into each control that depends on it. It runs on every change,
// including those that come from the user's own typing or clicking, so each step must be harmless
// when the control already shows the right value.
void CombinerView::refresh()
{
    const CombinerState &state = m_model->state();
    // The group returns null for an id it does not know, and then the selection stays as it is.
    // Checking one button unchecks the former one, because the group is exclusive.
    if (QAbstractButton *segment = m_targets->button(int(state.target)); segment && !segment->isChecked())
        segment->setChecked(true);
    m_targetNote->setText(pickerNote(state.target));
    m_runNote->setText(runNote(state.target));
    // The three folders get the same treatment: a chosen one is shown with the platform's
    // separators, one not chosen as a dash.
    for (const auto &[label, folder] : {std::pair{m_inputA, state.inputA}, std::pair{m_inputB, state.inputB},
                                        std::pair{m_output, state.outputFolder}})
        label->setText(folder ? QDir::toNativeSeparators(*folder) : QStringLiteral("—"));
    // setText moves the cursor to the end and drops the undo history, so it is skipped while the
    // field already matches. Without this test, typing in the middle of the name would throw the
    // cursor to the end after each letter.
    if (m_name->text() != state.outputName) {
        const QSignalBlocker blocker(m_name);
        m_name->setText(state.outputName);
    }
    // Hiding the card does not reset its flag; the state keeps it, and it shows again when the
    // classifier target is chosen.
    m_options->setVisible(state.target == CombinerTarget::cardClassifier);
    {
        // The box's toggled signal writes to the model, so without the blocker a refresh could
        // call setOption in the middle of handling a change.
        const QSignalBlocker blocker(m_deduplicate);
        m_deduplicate->setChecked(state.deduplicateClassifierByHash);
    }
    m_combine->setEnabled(m_model->canCombine());
    m_progress->setVisible(m_model->isBusy());
    m_status->setText(state.status);
    // The buttons are locked during a merge so that the target cannot be switched from here while
    // one is running. This loop must follow the selection step above, because it colours whichever
    // button is checked by then.
    for (QAbstractButton *button : m_targets->buttons()) {
        button->setEnabled(!m_model->isBusy());
        // The chosen segment stands out in the highlight colour on light and
        // dark palettes alike; the others keep the window's button colours.
        QPalette colors = palette();
        if (button->isChecked()) {
            // Deep enough that its text reads under the style's lighter bevel.
            const QColor ink = colors.color(QPalette::HighlightedText);
            colors.setColor(QPalette::Button, AppStyle::withContrast(colors.color(QPalette::Highlight), ink, 6));
            colors.setColor(QPalette::ButtonText, ink);
        }
        // Set on each button at every refresh, starting from the view's own palette, so a button
        // that has lost the selection also loses the highlight.
        button->setPalette(colors);
    }
}

} // namespace quorvel
