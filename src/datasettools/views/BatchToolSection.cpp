/*
 * Shows one batch tool as a title with help, a card of options, the Preview and Run buttons and
 * the status lines. The option values, status texts and help flags live in the annotator's
 * VisualizerState, not in the widgets: controls write there through setOption(), the buttons call
 * the controller's run(), and refresh() copies the state back into the widgets whenever the
 * controller signals a change. The same class serves all five tools, with switches on m_tool
 * choosing texts, options and fields. addToggle() and addSlider() record each control with its
 * field, so refresh() handles them without knowing the tool.
 */
#include "datasettools/views/BatchToolSection.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/views/AnnotatorRectToggle.h"
#include "common/Numbers.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"
#include "widgets/controls/Plate.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

using Tool = BatchToolsController::Tool;

// The options' frame: a faint gray card with a thin outline.
class ParamCard : public Plate {
public:
    explicit ParamCard(QWidget *parent) : Plate(parent, 10, 0.08, 0.18) {}
};

// Used for both the popup's heading and the help button's tooltip. It stays fixed, whereas title()
// names the selected player.
QString helpTitle(Tool tool)
{
    switch (tool) {
    case Tool::playerRegions:
        return QStringLiteral("Copy Player Regions");
    case Tool::boardPot:
        return QStringLiteral("Copy Board/Pot Regions");
    case Tool::playerLabels:
        return QStringLiteral("Fill Player Labels by Hash");
    case Tool::boardLabels:
        return QStringLiteral("Fill Board Labels by Hash");
    case Tool::cardValues:
        return QStringLiteral("Copy Card Values (labels) to all");
    }
    return QString();
}

QString helpText(Tool tool)
{
    switch (tool) {
    case Tool::playerRegions:
        return QStringLiteral("Copies the selected player’s tokens (Name/Stack/Bet) and/or card regions to all manifests "
                              "that have matching areas. Use IoU and Center distance to control matching.");
    case Tool::boardPot:
        return QStringLiteral("Copies board card regions (0–5) and/or the potRect to all manifests. Pot requires a "
                              "defined potRect.");
    case Tool::playerLabels:
        return QStringLiteral("Propagates card labels across manifests using image hashes. Enable Overwrite to replace "
                              "existing labels.");
    case Tool::boardLabels:
        return QStringLiteral("Propagates board card labels across manifests using image hashes. Enable Overwrite to "
                              "replace existing labels.");
    case Tool::cardValues:
        return QStringLiteral("Copies only labels for existing cards in each manifest; regions are not changed.");
    }
    return QString();
}

// The stem for the object names of the section's widgets: "copyBoardPot" leads to
// "copyBoardPotSection", "copyBoardPotRun" and "copyBoardPot_CopyPotRect". Whatever finds or
// styles these widgets by name depends on it.
QString objectNameOf(Tool tool)
{
    switch (tool) {
    case Tool::playerRegions:
        return QStringLiteral("copyPlayerRegions");
    case Tool::boardPot:
        return QStringLiteral("copyBoardPot");
    case Tool::playerLabels:
        return QStringLiteral("fillPlayerLabels");
    case Tool::boardLabels:
        return QStringLiteral("fillBoardLabels");
    case Tool::cardValues:
        return QStringLiteral("copyCardValues");
    }
    return QString();
}

// Starts out empty; refresh() supplies the text and hides the label while it has none. Wrapping
// keeps a long result inside the narrow action column.
QLabel *statusLabel(QWidget *parent, const QString &name)
{
    QLabel *label = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::secondary(), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

// Whether the two columns fit side by side depends on the width alone, so the choice is made again
// at each resize.
void BatchToolSection::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeActions();
}

// Switches one layout between two arrangements instead of rebuilding it, so each branch must also
// undo what the other has set: direction, spacing, margins, width limits and alignment.
void BatchToolSection::placeActions()
{
    const int both = paramColumnWidth + actionColumnWidth;
    if (width() >= both) {
        m_body->setDirection(QBoxLayout::LeftToRight);
        // The gap shrinks before the arrangement changes: with 4 pixels to spare it is 4, with
        // none it is 0, and from 10 on it stays 10. The columns therefore stay side by side down
        // to the exact sum of their widths.
        m_body->setSpacing(std::min(10, width() - both));
        m_body->setContentsMargins(0, 0, 0, 0);
        m_actions->setFixedWidth(actionColumnWidth);
        m_body->setAlignment(m_actions, Qt::AlignTop);
        return;
    }
    // Below the options, as wide as they are. The width comes from the margin,
    // not from the widget: a layout measures a wrapped status line at the width
    // it offers, whatever the widget's own limit.
    m_body->setDirection(QBoxLayout::TopToBottom);
    m_body->setSpacing(10);
    // The right margin takes up the surplus: a section 40 pixels wider than paramColumnWidth gets
    // a margin of 40, which leaves the actions exactly the card's width. A narrower section gets
    // 0, as a negative margin would make no sense.
    m_body->setContentsMargins(0, 0, std::max(0, width() - paramColumnWidth), 0);
    // Lifts the fixed width of the side-by-side arrangement, which had set both the minimum and
    // the maximum.
    m_actions->setMinimumWidth(0);
    m_actions->setMaximumWidth(QWIDGETSIZE_MAX);
    // Clears the top alignment, so the actions fill the space the layout gives them.
    m_body->setAlignment(m_actions, Qt::Alignment());
}

// Creates every widget once; later changes only alter their content, state or place. The tool is
// fixed for the section's lifetime, so its options can be chosen here for good.
BatchToolSection::BatchToolSection(BatchToolsController *controller, Tool tool, QWidget *parent)
    : QWidget(parent), m_controller(controller), m_tool(tool)
{
    const QString name = objectNameOf(tool);
    setObjectName(name + QStringLiteral("Section"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    // Header: the title and the help button, at the left.
    auto *header = new QHBoxLayout;
    header->setSpacing(6);
    m_title = AppStyle::plainLabel(QString(), AppStyle::subheadline(), QColor(), this);
    m_title->setObjectName(name + QStringLiteral("Title"));
    header->addWidget(m_title);
    m_info = new QToolButton(this);
    m_info->setObjectName(name + QStringLiteral("Info"));
    m_info->setAutoRaise(true);
    m_info->setIcon(SymbolGlyph::icon(QStringLiteral("questionmark.circle"), AppStyle::secondary()));
    m_info->setToolTip(helpTitle(tool));
    header->addWidget(m_info);
    header->addStretch(1);
    column->addLayout(header);

    // The help popup: bold title over the wrapped help text.
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(name + QStringLiteral("Help"));
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setFixedWidth(tool == Tool::cardValues ? 300 : 320);
    auto *popupColumn = new QVBoxLayout(popup);
    popupColumn->setContentsMargins(12, 12, 12, 12);
    popupColumn->setSpacing(8);
    QFont bold = font();
    bold.setBold(true);
    popupColumn->addWidget(AppStyle::plainLabel(helpTitle(tool), bold, QColor(), popup));
    QLabel *help = AppStyle::plainLabel(helpText(tool), font(), QColor(), popup);
    help->setWordWrap(true);
    popupColumn->addWidget(help);
    // The popup can close without the help button being involved, and eventFilter() is how the
    // section hears of it.
    popup->installEventFilter(this);
    m_popup = popup;
    // The click only flips the flag in the state. The popup itself is opened or closed by
    // showHelp() when refresh() sees the new value.
    connect(m_info, &QToolButton::clicked, this, [this] {
        const bool shown = m_controller->annotator()->state().*popupFlag();
        m_controller->annotator()->setOption(popupFlag(), !shown);
    });

    // Body: the options card and the action column.
    auto *body = new QHBoxLayout;
    // Starts as a row, but is kept as a general box layout so that placeActions() can turn it into
    // a column.
    body->setSpacing(10);
    m_body = body;
    auto *card = new ParamCard(this);
    card->setFixedWidth(paramColumnWidth);
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(10, 10, 10, 10);
    cardColumn->setSpacing(8);
    // Each option is tied to a field of VisualizerState by a member pointer, which serves for both
    // writing and reading back.
    switch (tool) {
    case Tool::playerRegions:
        addToggle(cardColumn, QStringLiteral("Copy Tokens"), QStringLiteral("textformat"),
                  QStringLiteral("Copy Name/Stack/Bet tokens"), &VisualizerState::batchCopyTokens);
        addToggle(cardColumn, QStringLiteral("Copy Cards"), QStringLiteral("suit.spade"),
                  QStringLiteral("Copy player cards (c1/c2)"), &VisualizerState::batchCopyCards);
        addSlider(cardColumn, QStringLiteral("IoU ≥"), 0.05, 0.6, &VisualizerState::batchIoUThreshold);
        addSlider(cardColumn, QStringLiteral("Center max dist ≤"), 0.02, 0.3, &VisualizerState::batchCenterMaxDist);
        break;
    case Tool::boardPot:
        addToggle(cardColumn, QStringLiteral("Copy Board Cards"), QStringLiteral("rectangle.on.rectangle"),
                  QStringLiteral("Copy board cards (0–5)"), &VisualizerState::boardBatchCopy);
        // Kept apart from the other toggles because refresh() also has to disable it when there is
        // no pot box.
        m_potToggle = addToggle(cardColumn, QStringLiteral("Copy Pot Rect"), QStringLiteral("square.dashed"),
                                QStringLiteral("Copy potRect to all manifests"), &VisualizerState::potBatchCopy);
        break;
    case Tool::playerLabels:
    case Tool::boardLabels: {
        // The two label tools offer the same switches but write to separate fields, so a choice
        // made for players does not carry over to the board.
        const bool players = tool == Tool::playerLabels;
        addToggle(cardColumn, QStringLiteral("By hash"), QStringLiteral("number"),
                  QStringLiteral("Propagate labels by image hash"),
                  players ? &VisualizerState::playerLabelsByHash : &VisualizerState::boardLabelsByHash);
        addToggle(cardColumn, QStringLiteral("Overwrite filled labels"), QStringLiteral("square.and.pencil"),
                  QStringLiteral("Overwrite existing labels"),
                  players ? &VisualizerState::playerLabelsOverwrite : &VisualizerState::boardLabelsOverwrite);
        break;
    }
    case Tool::cardValues:
        addToggle(cardColumn, QStringLiteral("Overwrite filled labels"), QStringLiteral("square.and.pencil"),
                  QStringLiteral("Overwrite existing labels"), &VisualizerState::copyValuesOverwrite);
        break;
    }
    cardColumn->addStretch(1);
    body->addWidget(card, 0, Qt::AlignTop);

    auto *action = new QWidget(this);
    action->setFixedWidth(actionColumnWidth);
    m_actions = action;
    auto *actionColumn = new QVBoxLayout(action);
    actionColumn->setContentsMargins(0, 0, 0, 0);
    actionColumn->setSpacing(8);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    const QColor ink = palette().color(QPalette::ButtonText);
    m_preview = new QPushButton(action);
    m_preview->setObjectName(name + QStringLiteral("Preview"));
    m_preview->setIcon(SymbolGlyph::icon(QStringLiteral("eye"), ink, 18));
    m_preview->setIconSize(QSize(18, 18));
    m_preview->setToolTip(QStringLiteral("Preview: count what a run would change, write nothing"));
    m_preview->setFixedSize(36, runSide);
    m_run = new QPushButton(action);
    m_run->setObjectName(name + QStringLiteral("Run"));
    m_run->setIcon(SymbolGlyph::icon(QStringLiteral("play.fill"), palette().color(QPalette::HighlightedText), 22));
    m_run->setIconSize(QSize(22, 22));
    m_run->setToolTip(QStringLiteral("Run: rewrite the dataset's manifests"));
    m_run->setFixedSize(runSide, runSide);
    m_run->setStyleSheet(QStringLiteral("QPushButton { background-color: palette(highlight); border: none;"
                                        " border-radius: 6px; }"
                                        "QPushButton:disabled { background-color: palette(mid); }"));
    buttons->addWidget(m_preview);
    buttons->addWidget(m_run);
    buttons->addStretch(1);
    actionColumn->addLayout(buttons);
    m_busy = new QProgressBar(action);
    m_busy->setObjectName(name + QStringLiteral("Busy"));
    // An empty range turns the bar into a busy indicator: it shows that work is going on, not how
    // much is done.
    m_busy->setRange(0, 0);
    m_busy->setMaximumHeight(8);
    m_busy->setTextVisible(false);
    m_busy->hide();
    actionColumn->addWidget(m_busy);
    m_status = statusLabel(action, name + QStringLiteral("Status"));
    actionColumn->addWidget(m_status);
    // Filled for two tools only: the pot result of the board/pot tool, and the reason why the card
    // value tool cannot run.
    m_secondStatus = statusLabel(action, name + QStringLiteral("SecondStatus"));
    actionColumn->addWidget(m_secondStatus);
    m_unsavedEdits = statusLabel(action, name + QStringLiteral("UnsavedEdits"));
    AppStyle::setTextColor(m_unsavedEdits, AppStyle::orange());
    actionColumn->addWidget(m_unsavedEdits);
    actionColumn->addStretch(1);
    body->addWidget(action, 0, Qt::AlignTop);
    // Takes the surplus width in the side-by-side arrangement, so both columns stay at the left.
    body->addStretch(1);
    column->addLayout(body);

    // The second argument tells a preview from a real run: true counts the changes, false writes
    // them.
    connect(m_preview, &QPushButton::clicked, this, [this] { m_controller->run(m_tool, true); });
    connect(m_run, &QPushButton::clicked, this, [this] { m_controller->run(m_tool, false); });
    connect(m_controller, &BatchToolsController::changed, this, &BatchToolSection::refresh);
    // Fills in the first values. It has to come last, as it reaches the title, popup, buttons and
    // labels created above.
    refresh();
}

// Adds a switch that writes its field when toggled, and returns it for callers that need to do
// more with it.
QAbstractButton *BatchToolSection::addToggle(QVBoxLayout *card, const QString &title, const QString &symbol,
                                             const QString &help, bool VisualizerState::*field)
{
    auto *toggle = new AnnotatorRectToggle(title, symbol, help, this);
    // The spaces are taken out of the title, so "Copy Tokens" of the player regions tool becomes
    // "copyPlayerRegions_CopyTokens". Changing a visible title therefore changes the object name
    // too.
    toggle->setObjectName(objectNameOf(m_tool) + QLatin1Char('_') + title.simplified().remove(QLatin1Char(' ')));
    card->addWidget(toggle);
    connect(toggle, &QAbstractButton::toggled, this,
            [this, field](bool on) { m_controller->annotator()->setOption(field, on); });
    m_toggles.emplace_back(toggle, field);
    return toggle;
}

void BatchToolSection::addSlider(QVBoxLayout *card, const QString &label, double minimum, double maximum,
                                 double VisualizerState::*field)
{
    auto *block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(AppStyle::plainLabel(label, AppStyle::caption(), QColor(), this));
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    auto *slider = new QSlider(Qt::Horizontal, this);
    // The field decides the name: the IoU threshold gets "IoUSlider", any other field
    // "CenterSlider". A third slider in the same section would need a name of its own.
    slider->setObjectName(objectNameOf(m_tool) + (field == &VisualizerState::batchIoUThreshold
                                                       ? QStringLiteral("IoUSlider")
                                                       : QStringLiteral("CenterSlider")));
    // Hundredths, as the value is shown.
    slider->setRange(int(std::lround(minimum * 100)), int(std::lround(maximum * 100)));
    row->addWidget(slider, 1);
    QLabel *value = AppStyle::plainLabel(QString(), AppStyle::caption(), QColor(), this);
    value->setObjectName(slider->objectName() + QStringLiteral("Value"));
    // A fixed width keeps the slider from changing length as the digits beside it change.
    value->setFixedWidth(40);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(value);
    block->addLayout(row);
    card->addLayout(block);
    // Turns the position back into a fraction, 29 into 0.29. The value label is not set here; it
    // follows when refresh() reads the state.
    connect(slider, &QSlider::valueChanged, this,
            [this, field](int hundredths) { m_controller->annotator()->setOption(field, hundredths / 100.0); });
    m_sliders.emplace_back(slider, value, field);
}

// Returns a member pointer, so one call serves both for reading with state.*popupFlag() and for
// writing with setOption(). Each tool has its own flag, which keeps the help of one section from
// opening that of another.
bool VisualizerState::*BatchToolSection::popupFlag() const
{
    switch (m_tool) {
    case Tool::playerRegions:
        return &VisualizerState::showApplyPlayerInfo;
    case Tool::boardPot:
        return &VisualizerState::showBoardPotInfo;
    case Tool::playerLabels:
        return &VisualizerState::showLabelsPlayersInfo;
    case Tool::boardLabels:
        return &VisualizerState::showLabelsBoardInfo;
    case Tool::cardValues:
        return &VisualizerState::showCopyValuesInfo;
    }
    return &VisualizerState::showApplyPlayerInfo;
}

// Reads the selected player anew each time, because the selection can change while the section is
// open. With index 3 the first tool reads "Copy Player P3 Regions to All".
QString BatchToolSection::title() const
{
    const qint64 player = m_controller->annotator()->state().selectedPlayerIndex;
    switch (m_tool) {
    case Tool::playerRegions:
        return QStringLiteral("Copy Player P%1 Regions to All").arg(player);
    case Tool::boardPot:
        return QStringLiteral("Copy Board/Pot Regions to All");
    case Tool::playerLabels:
        return QStringLiteral("Fill Player Card Labels by Hash");
    case Tool::boardLabels:
        return QStringLiteral("Fill Board Labels by Hash");
    case Tool::cardValues:
        return QStringLiteral("Copy Player P%1 Card Values to All").arg(player);
    }
    return QString();
}

// Does nothing when the popup already is as wanted, which matters because refresh() calls it at
// every change, mostly for unrelated reasons.
void BatchToolSection::showHelp(bool shown)
{
    if (shown == m_popup->isVisible())
        return;
    if (shown) {
        // The size is settled before the popup is placed and shown, so it does not appear first
        // and then jump.
        m_popup->adjustSize();
        // Beside the help button, on its trailing side.
        m_popup->move(m_info->mapToGlobal(QPoint(m_info->width() + 4, 0)));
        m_popup->show();
    } else {
        m_popup->hide();
    }
}

// Acts only when the popup hides while its flag is still set. When showHelp() hides it the flag is
// already off, so no second change is sent. The event itself is passed on.
bool BatchToolSection::eventFilter(QObject *watched, QEvent *event)
{
    // A popup closed by a click elsewhere clears its flag, as the help button does.
    if (watched == m_popup && event->type() == QEvent::Hide && m_controller->annotator()->state().*popupFlag())
        m_controller->annotator()->setOption(popupFlag(), false);
    return QWidget::eventFilter(watched, event);
}

// Carries values one way, from the state to the widgets, and can be called at any time without
// changing an option.
void BatchToolSection::refresh()
{
    const VisualizerState &state = m_controller->annotator()->state();
    m_title->setText(title());
    for (const auto &[toggle, field] : m_toggles) {
        // Without the blocker setChecked() would emit toggled, and the handler would write the
        // option again in the middle of a refresh.
        const QSignalBlocker blocker(toggle);
        toggle->setChecked(state.*field);
    }
    for (const auto &[slider, value, field] : m_sliders) {
        // Here the blocker also protects the stored value. A slider clamps to its range, so a
        // state of 0.80 with a limit of 0.60 puts the handle at 60; with signals on, that 0.60
        // would be written back.
        const QSignalBlocker blocker(slider);
        // Rounding is needed because 0.29 * 100 comes out slightly below 29 in floating point. A
        // plain cast would give 28, and the handle would slip back after the user set it to 29.
        slider->setValue(int(std::lround(state.*field * 100)));
        // Shows the state's own value rather than the handle's position, so the two differ when
        // the state lies outside the slider's range.
        value->setText(Numbers::formatFixed(state.*field, 2));
    }
    // Without a pot box to copy the switch keeps its value but cannot change.
    if (m_potToggle)
        m_potToggle->setEnabled(state.manifest && state.manifest->table.potRect);
    const bool enabled = m_controller->canRun(m_tool);
    // A disabled button passes the focus on, and the scrolling column would
    // follow it to the next control further down: the pressed button, and
    // the result line below it, would leave the pointer and the view.
    if (!enabled && (m_preview->hasFocus() || m_run->hasFocus())) {
        // Remembers which button had the focus and parks it on the section. This must happen
        // before the buttons are disabled, since afterwards neither would report having it.
        m_focusedAction = m_preview->hasFocus() ? m_preview : m_run;
        setFocus(Qt::OtherFocusReason);
    }
    m_preview->setEnabled(enabled);
    m_run->setEnabled(enabled);
    // The focus returns to the button only if the section still holds it; if the user has moved
    // elsewhere in the meantime, it stays there. The memory is cleared in both cases, so a later
    // refresh cannot pull the focus back.
    if (enabled && m_focusedAction) {
        if (hasFocus())
            m_focusedAction->setFocus(Qt::OtherFocusReason);
        m_focusedAction = nullptr;
    }
    // A tool running in another section also leaves this bar hidden, as only the section's own
    // tool counts.
    m_busy->setVisible(m_controller->runningTool() == m_tool);

    QString first;
    QString second;
    switch (m_tool) {
    case Tool::playerRegions:
        first = state.batchStatus;
        break;
    case Tool::boardPot:
        // Board and pot report separately, so each gets its own line with a prefix; an empty
        // status gives no line instead of a bare prefix.
        first = state.boardBatchStatus.isEmpty() ? QString() : QStringLiteral("Board: ") + state.boardBatchStatus;
        second = state.potBatchStatus.isEmpty() ? QString() : QStringLiteral("Pot: ") + state.potBatchStatus;
        break;
    case Tool::playerLabels:
        first = state.playerLabelsStatus;
        break;
    case Tool::boardLabels:
        first = state.boardLabelsStatus;
        break;
    case Tool::cardValues:
        first = state.copyValuesStatus;
        // Explains the disabled state in words. It is worked out at every refresh, so it goes away
        // once the player has a valid label.
        if (!m_controller->currentPlayerHasValidLabel())
            second = QStringLiteral("Disabled: no valid labels in the current player’s manifest.");
        break;
    }
    m_status->setText(first);
    // A hidden label takes no room in the layout, so empty lines leave no gaps under the buttons.
    m_status->setVisible(!first.isEmpty());
    m_secondStatus->setText(second);
    m_secondStatus->setVisible(!second.isEmpty());
    // Shown while the status line still carries the warning (a save or a load replaces it).
    const bool warned = m_controller->toolThatLeftUnsavedEdits() == m_tool
                        && state.status == BatchToolsController::unsavedEditsWarning();
    // The text is taken from the shared status line, and only the section whose tool left the
    // edits unsaved repeats it.
    m_unsavedEdits->setText(warned ? state.status : QString());
    m_unsavedEdits->setVisible(warned);
    // The help button, the event filter and any other change of the flag meet here, where the
    // popup is brought in line with the state.
    showHelp(state.*popupFlag());
}

} // namespace quorvel
