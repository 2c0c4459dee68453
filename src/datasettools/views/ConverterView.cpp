/*
 * Lays out the form that turns a folder of annotation manifests into Create ML JSON files and a
 * card classifier dataset. Controls write their settings to ConverterState through the view model,
 * and refresh copies that state back whenever the model reports a change, with signals blocked so
 * that the copy is not taken for user input. Two buttons start the two builds, which share one set
 * of progress counters, and the running job decides which progress bar shows them. The cards must
 * be built before the first refresh, because it uses the widgets they create.
 */
#include "datasettools/views/ConverterView.h"

#include "datasettools/converter/ConverterViewModel.h"
#include "datasettools/views/ToolScreenColumn.h"
#include "datasettools/views/ToolSectionCard.h"
#include "widgets/controls/Divider.h"
#include "widgets/controls/ElidedLabel.h"
#include "widgets/controls/FlowLayout.h"
#include "widgets/controls/PillLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace quorvel {

namespace {

// The name becomes the object name, by which the widget can be found or styled. The initial
// checked state is left to refresh.
QCheckBox *toggle(const QString &title, const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(title, parent);
    box->setObjectName(name);
    box->setFont(AppStyle::subheadline());
    return box;
}

QLabel *note(const QString &text, QWidget *parent)
{
    QLabel *label = AppStyle::plainLabel(text, AppStyle::caption(), AppStyle::secondary(), parent);
    label->setWordWrap(true);
    return label;
}

// Starts empty and is filled by refresh. Wrapping and the expanding width let a long message use
// the rest of its row, and the text can be selected for copying.
QLabel *converterStatusLabel(const QString &name, QWidget *parent)
{
    QLabel *label = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

// Hidden from the start, so an idle form shows no bar; showProgress decides its visibility from
// then on.
QProgressBar *progressBar(const QString &name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setMaximumWidth(220);
    bar->setTextVisible(true);
    bar->hide();
    return bar;
}

// The rule between a build row and its note, with 4 of space on each side.
QWidget *divider(QWidget *parent)
{
    auto *wrapper = new QWidget(parent);
    auto *layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addWidget(new Divider(Qt::Horizontal, wrapper));
    return wrapper;
}

// The range is a hard limit: QSpinBox clamps a value set from code and does not accept a typed one
// outside it. The step applies to the arrows and keys only, so with a step of 2 a user can still
// type 9. The suffix is decoration and is not part of the value.
QSpinBox *stepper(int minimum, int maximum, int step, const QString &suffix, const QString &name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(minimum, maximum);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    box->setFont(AppStyle::subheadline());
    return box;
}

// Shows one bar for a job, or hides it. With done 3 and total 12 the bar reads "3 of 12"; with
// total 0 it moves without text. An idle bar keeps its old range and value, which does not matter
// because they are set again as soon as it is shown.
void showProgress(QProgressBar *bar, bool running, int done, int total)
{
    bar->setVisible(running);
    if (!running)
        return;
    // Busy (moving bar) until the job knows how many manifests it has.
    bar->setRange(0, total > 0 ? total : 0);
    // Must come after setRange: QProgressBar ignores a value outside its current range, so a
    // larger count would be dropped if an earlier job's smaller maximum were still in force.
    bar->setValue(done);
    // Qt replaces %v with the current value and %m with the maximum. The format is cleared while
    // the total is unknown, as "0 of 0" would say nothing.
    bar->setFormat(total > 0 ? QStringLiteral("%v of %m") : QString());
}

} // namespace

// The view owns the model as its child object, so the model lives exactly as long as the form that
// shows it, unless someone deletes it earlier.
ConverterView::ConverterView(QWidget *parent) : QWidget(parent), m_model(new ConverterViewModel(this))
{
    setObjectName(QStringLiteral("converterView"));
    QVBoxLayout *column = ToolScreenColumn::install(this, QStringLiteral("converterScroll"));
    // The cards are created with the view as parent and move under the scrolled content when they
    // are added to this column. The order of these calls is the order on screen: the folder first,
    // then options and build for each of the two outputs.
    column->addWidget(datasetCard());
    column->addWidget(detectionOptionsCard());
    column->addWidget(detectionBuildCard());
    column->addWidget(classifierOptionsCard());
    column->addWidget(classifierBuildCard());
    column->addStretch(1);

    connect(m_model, &ConverterViewModel::changed, this, &ConverterView::refresh);
    // Nothing has reported a change yet, so this call gives the controls their starting values
    // from the state.
    refresh();
}

// Holds the folder button, the path and the manifest count. The path and the count are only
// prepared here; refresh fills them in.
QWidget *ConverterView::datasetCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Dataset"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    m_chooseFolder = new QPushButton(SymbolGlyph::icon(QStringLiteral("folder"), palette().color(QPalette::ButtonText)),
                                     QStringLiteral("Open dataset folder…"), card);
    m_chooseFolder->setObjectName(QStringLiteral("openDatasetFolderButton"));
    row->addWidget(m_chooseFolder);
    m_folderPath = new ElidedLabel(card);
    m_folderPath->setObjectName(QStringLiteral("datasetFolderPath"));
    m_folderPath->setFont(AppStyle::caption());
    m_folderPath->setTextColor(AppStyle::secondary());
    // Keeps a long path from pushing the manifest counter out of the row; the label shortens what
    // does not fit.
    m_folderPath->setMaximumWidth(520);
    row->addWidget(m_folderPath);
    row->addStretch(1);
    auto *counter = new QHBoxLayout;
    counter->setSpacing(6);
    counter->addWidget(AppStyle::plainLabel(QStringLiteral("Manifests"), AppStyle::caption(), AppStyle::secondary(), card));
    // Starts as a dash, the same text refresh uses while no manifests are listed.
    m_manifestCount = new PillLabel(QStringLiteral("—"), AppStyle::secondary(), AppStyle::gray(0.1), 8, 4, card);
    m_manifestCount->setObjectName(QStringLiteral("manifestCount"));
    m_manifestCount->setFont(AppStyle::caption());
    counter->addWidget(m_manifestCount);
    row->addLayout(counter);
    card->body()->addLayout(row);
    connect(m_chooseFolder, &QPushButton::clicked, this, &ConverterView::chooseFolder);
    return card;
}

QWidget *ConverterView::detectionOptionsCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Object Detection JSON"), this);
    // Created without a parent widget because addLayout below hands it to the card's layout, which
    // takes ownership. The check boxes already have the card as their parent.
    auto *row = new FlowLayout(nullptr, 12);
    m_playerZones = toggle(QStringLiteral("Build player_zones.json"), QStringLiteral("includePlayerZonesToggle"), card);
    m_boardCards = toggle(QStringLiteral("Build board_cards.json"), QStringLiteral("includeBoardCardsToggle"), card);
    row->addWidget(m_playerZones);
    row->addWidget(m_boardCards);
    card->body()->addLayout(row);
    // toggled fires for changes made from code as well as for clicks, which is why refresh blocks
    // signals around setChecked. The pointer to a member names the field to write, so each option
    // needs only one line here.
    connect(m_playerZones, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::includePlayerZones, on); });
    connect(m_boardCards, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::includeBoardCards, on); });
    return card;
}

QWidget *ConverterView::detectionBuildCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Build (Object Detection)"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_buildDetection = new QPushButton(SymbolGlyph::icon(QStringLiteral("hammer"), palette().color(QPalette::ButtonText)),
                                       QStringLiteral("Build Create ML JSON"), card);
    m_buildDetection->setObjectName(QStringLiteral("buildCreateMLButton"));
    // Aligned to the top so the button stays level with the first line when the status text wraps
    // onto several.
    row->addWidget(m_buildDetection, 0, Qt::AlignTop);
    m_detectionProgress = progressBar(QStringLiteral("detectionProgress"), card);
    row->addWidget(m_detectionProgress, 0, Qt::AlignTop);
    m_status = converterStatusLabel(QStringLiteral("createMLStatus"), card);
    row->addWidget(m_status, 1);
    card->body()->addLayout(row);
    card->body()->addWidget(divider(card));
    card->body()->addWidget(note(QStringLiteral("This tool scans manifest_*.json and writes annotations/cards.json, "
                                                "annotations/player_zones.json and annotations/board_cards.json in the "
                                                "same folder."),
                                 card));
    // Connected straight to the model, which reads the options from its own state. The button
    // passes nothing along, so whatever the form shows must already have been written there.
    connect(m_buildDetection, &QPushButton::clicked, m_model, &ConverterViewModel::buildCreateMLJSON);
    return card;
}

// Builds the settings for the classifier dataset in four flowing rows. All widgets are created
// first and connected at the end, so nothing done while setting them up, such as the spin boxes
// being given their ranges, reaches the model and overwrites its state.
QWidget *ConverterView::classifierOptionsCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Card Classifier Dataset"), this);

    auto *first = new FlowLayout(nullptr, 12);
    m_buildClassifier = toggle(QStringLiteral("Build classifier dataset"), QStringLiteral("buildClassifierToggle"), card);
    first->addWidget(m_buildClassifier);
    // The label and its field share one widget so that the flow layout treats them as a single
    // item; added separately, they could end up on different lines. The crop sizes and the ratio
    // group below are wrapped for the same reason.
    auto *output = new QWidget(card);
    auto *outputRow = new QHBoxLayout(output);
    outputRow->setContentsMargins(0, 0, 0, 0);
    outputRow->setSpacing(12);
    outputRow->addWidget(AppStyle::plainLabel(QStringLiteral("Output folder:"), AppStyle::subheadline(), QColor(), output));
    m_outputName = new QLineEdit(output);
    m_outputName->setObjectName(QStringLiteral("classifierOutputFolderField"));
    m_outputName->setPlaceholderText(QStringLiteral("CardsDataset"));
    m_outputName->setFixedWidth(200);
    outputRow->addWidget(m_outputName);
    first->addWidget(output);
    card->body()->addLayout(first);

    auto *second = new FlowLayout(nullptr, 12);
    m_useSavedCrops = toggle(QStringLiteral("Use saved crops if available"), QStringLiteral("useSavedCropsToggle"), card);
    m_rebuildIfMissing =
        toggle(QStringLiteral("Rebuild crops from sources if missing"), QStringLiteral("rebuildIfMissingToggle"), card);
    second->addWidget(m_useSavedCrops);
    second->addWidget(m_rebuildIfMissing);
    card->body()->addLayout(second);

    auto *third = new FlowLayout(nullptr, 12);
    auto *sizes = new QWidget(card);
    auto *sizesRow = new QHBoxLayout(sizes);
    sizesRow->setContentsMargins(0, 0, 0, 0);
    sizesRow->setSpacing(12);
    sizesRow->addWidget(AppStyle::plainLabel(QStringLiteral("Min crop size:"), AppStyle::subheadline(), QColor(), sizes));
    // Both sides are limited to 8 to 256 pixels, and the arrows move by 2.
    m_minWidth = stepper(8, 256, 2, QStringLiteral(" px"), QStringLiteral("minCropWidthStepper"), sizes);
    m_minHeight = stepper(8, 256, 2, QStringLiteral(" px"), QStringLiteral("minCropHeightStepper"), sizes);
    sizesRow->addWidget(m_minWidth);
    sizesRow->addWidget(m_minHeight);
    third->addWidget(sizes);
    m_deduplicate = toggle(QStringLiteral("Deduplicate by hash"), QStringLiteral("deduplicateByHashToggle"), card);
    third->addWidget(m_deduplicate);
    card->body()->addLayout(third);

    auto *fourth = new FlowLayout(nullptr, 12);
    m_onlyTrain = toggle(QStringLiteral("Only Train (100%)"), QStringLiteral("onlyTrainToggle"), card);
    fourth->addWidget(m_onlyTrain);
    // Ratio and seed sit in one group because both concern the split into training and validation,
    // and refresh enables and disables them together.
    auto *ratio = new QWidget(card);
    auto *ratioRow = new QHBoxLayout(ratio);
    ratioRow->setContentsMargins(0, 0, 0, 0);
    ratioRow->setSpacing(12);
    ratioRow->addWidget(AppStyle::plainLabel(QStringLiteral("Train ratio:"), AppStyle::subheadline(), QColor(), ratio));
    m_trainRatio = new QSlider(Qt::Horizontal, ratio);
    m_trainRatio->setObjectName(QStringLiteral("trainRatioSlider"));
    // QSlider holds whole numbers only, so the ratio is kept here as a percentage. The user can
    // pick a training share from 0.50 to 0.95 in steps of 0.01.
    m_trainRatio->setRange(50, 95);
    m_trainRatio->setSingleStep(1);
    m_trainRatio->setFixedWidth(180);
    ratioRow->addWidget(m_trainRatio);
    m_ratioText = AppStyle::plainLabel(QString(), AppStyle::subheadline(), QColor(), ratio);
    m_ratioText->setObjectName(QStringLiteral("trainRatioText"));
    // Reserves room for the text so that the seed controls beside it do not shift as the digits
    // change while the slider moves.
    m_ratioText->setMinimumWidth(60);
    ratioRow->addWidget(m_ratioText);
    ratioRow->addWidget(AppStyle::plainLabel(QStringLiteral("Seed:"), AppStyle::subheadline(), QColor(), ratio));
    m_seed = stepper(0, 10000, 1, QString(), QStringLiteral("splitSeedStepper"), ratio);
    ratioRow->addWidget(m_seed);
    fourth->addWidget(ratio);
    card->body()->addLayout(fourth);

    connect(m_buildClassifier, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::buildClassifierDataset, on); });
    // Sends each edit to the model as it is typed. Since textEdited is silent for setText, refresh
    // cannot set off this handler.
    connect(m_outputName, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_model->setOption(&ConverterState::classifierOutputFolderName, text); });
    connect(m_useSavedCrops, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::useSavedCrops, on); });
    connect(m_rebuildIfMissing, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::rebuildIfMissing, on); });
    // A spin box reports each acceptable value during typing, not just the final one. Entering 128
    // passes through 1, which is below the minimum and not reported, then 12, which is, and
    // finally 128. The setter must therefore cope with values the user is only passing through.
    connect(m_minWidth, &QSpinBox::valueChanged, m_model, &ConverterViewModel::setMinCropWidth);
    connect(m_minHeight, &QSpinBox::valueChanged, m_model, &ConverterViewModel::setMinCropHeight);
    connect(m_deduplicate, &QCheckBox::toggled, this,
            [this](bool on) { m_model->setOption(&ConverterState::deduplicateByHash, on); });
    connect(m_onlyTrain, &QCheckBox::toggled, this, [this](bool on) { m_model->setOption(&ConverterState::onlyTrain, on); });
    // Turns the slider's percentage into the fraction the model works with: 80 becomes 0.8.
    // refresh does the reverse, so both places must use the same factor of 100.
    connect(m_trainRatio, &QSlider::valueChanged, this, [this](int percent) { m_model->setTrainRatio(percent / 100.0); });
    connect(m_seed, &QSpinBox::valueChanged, m_model, &ConverterViewModel::setSplitSeed);
    return card;
}

// Mirrors the detection build card, with a button, bar and status label of its own, so the
// messages of the two builds stay apart.
QWidget *ConverterView::classifierBuildCard()
{
    auto *card = new ToolSectionCard(QStringLiteral("Build (Card Classifier)"), this);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    m_buildClassifierButton =
        new QPushButton(SymbolGlyph::icon(QStringLiteral("shippingbox"), palette().color(QPalette::ButtonText)),
                        QStringLiteral("Build Card Classifier Dataset"), card);
    m_buildClassifierButton->setObjectName(QStringLiteral("buildClassifierButton"));
    row->addWidget(m_buildClassifierButton, 0, Qt::AlignTop);
    m_classifierProgress = progressBar(QStringLiteral("classifierProgress"), card);
    row->addWidget(m_classifierProgress, 0, Qt::AlignTop);
    m_classifierStatus = converterStatusLabel(QStringLiteral("classifierStatus"), card);
    row->addWidget(m_classifierStatus, 1);
    card->body()->addLayout(row);
    card->body()->addWidget(divider(card));
    card->body()->addWidget(note(QStringLiteral("Scans manifests, takes labeled card crops (players and board), and writes "
                                                "them into Training/Validation folders per class (Ah, Ks, …, back). If "
                                                "saved crops are missing, can rebuild from player_/board_.png using "
                                                "rects."),
                                 card));
    // As with the detection build, the handler takes no arguments and the model works from the
    // settings it already holds.
    connect(m_buildClassifierButton, &QPushButton::clicked, m_model, &ConverterViewModel::buildClassifierDataset);
    return card;
}

// Asks for a dataset folder and passes it to the model. Cancelling leaves the current folder and
// its manifests as they were, because the model is only called once a folder has been accepted.
void ConverterView::chooseFolder()
{
    QFileDialog dialog(this, QStringLiteral("Open Dataset Folder"));
    dialog.setObjectName(QStringLiteral("converterFolderDialog"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // Reopens the dialog at the folder in use, so that moving to a neighbouring dataset takes few
    // clicks. With none chosen, the dialog picks its own starting place.
    if (const auto &folder = m_model->state().datasetFolder)
        dialog.setDirectory(*folder);
    // Checking for an empty list as well keeps the constFirst call below valid.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_model->chooseFolder(dialog.selectedFiles().constFirst());
}

// Copies the state into the form. It also runs for changes the user has just made in one of these
// controls, so it must neither send values back to the model nor disturb a field that is being
// edited.
void ConverterView::refresh()
{
    const ConverterState &state = m_model->state();
    m_folderPath->setVisible(state.datasetFolder.has_value());
    m_folderPath->setText(state.datasetFolder.value_or(QString()));
    // The dash stands both for no folder and for a folder without manifests; a count of 0 is never
    // displayed. The pill's text is also dimmed in that case.
    const bool listed = !state.manifests.isEmpty();
    m_manifestCount->setText(listed ? QString::number(state.manifests.size()) : QStringLiteral("—"));
    AppStyle::setTextColor(m_manifestCount, listed ? palette().color(QPalette::WindowText) : AppStyle::secondary());
    // Locked during a build so that the folder cannot be changed from here while a job is running.
    m_chooseFolder->setEnabled(!m_model->isBusy());

    // setChecked emits toggled when the value changes, and the handlers above would pass that on
    // to the model. Blocking the box for the length of the call keeps the copy one-way.
    const auto set = [](QCheckBox *box, bool on) {
        const QSignalBlocker blocker(box);
        box->setChecked(on);
    };
    set(m_playerZones, state.includePlayerZones);
    set(m_boardCards, state.includeBoardCards);
    set(m_buildClassifier, state.buildClassifierDataset);
    set(m_useSavedCrops, state.useSavedCrops);
    set(m_rebuildIfMissing, state.rebuildIfMissing);
    set(m_deduplicate, state.deduplicateByHash);
    set(m_onlyTrain, state.onlyTrain);
    // Skipped when the text already matches, because setText would move the cursor to the end and
    // clear the undo history after each typed letter.
    if (m_outputName->text() != state.classifierOutputFolderName) {
        const QSignalBlocker blocker(m_outputName);
        m_outputName->setText(state.classifierOutputFolderName);
    }
    // All three boxes report changes made from code too, so each is blocked while it is set. This
    // also matters for values outside a box's range: a stored width of 4 would be shown as 8, and
    // the blocker keeps that clamped number from being written over the state.
    for (const auto &[box, value] : {std::pair{m_minWidth, state.minCropWidth}, std::pair{m_minHeight, state.minCropHeight},
                                     std::pair{m_seed, state.splitSeed}}) {
        const QSignalBlocker blocker(box);
        box->setValue(int(value));
    }
    {
        const QSignalBlocker blocker(m_trainRatio);
        // Rounds instead of cutting off, because a fraction times 100 can land just under the
        // whole number. In double arithmetic 0.58 * 100 is slightly less than 58, so a plain cast
        // would give 57 and the slider would slip back one step from where the user put it.
        m_trainRatio->setValue(int(std::lround(state.trainRatio * 100)));
    }
    // The text comes from the model rather than from the slider, so its wording has one source.
    m_ratioText->setText(m_model->ratioText());
    // With everything going to training there is no split for the ratio or seed to influence, so
    // both are greyed out. Their values stay in the state and are usable again when the option is
    // switched off.
    m_trainRatio->setEnabled(!state.onlyTrain);
    m_seed->setEnabled(!state.onlyTrain);

    // The model alone decides whether a build may start; the form repeats no conditions of its
    // own, so a new rule belongs there.
    m_buildDetection->setEnabled(m_model->canBuildCreateML());
    m_buildClassifierButton->setEnabled(m_model->canBuildClassifier());
    m_status->setText(state.status);
    m_classifierStatus->setText(state.classifierStatus);
    // Both bars are given the same counters, and only the comparison with the running job tells
    // them apart. The bar whose job matches is shown and the other is hidden; when neither
    // matches, both are hidden.
    const auto job = m_model->runningJob();
    showProgress(m_detectionProgress, job == ConverterViewModel::Job::detection, m_model->progressDone(),
                 m_model->progressTotal());
    showProgress(m_classifierProgress, job == ConverterViewModel::Job::classifier, m_model->progressDone(),
                 m_model->progressTotal());
}

} // namespace quorvel
