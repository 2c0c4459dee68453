/*
 * Shows and edits one card, either a player's or the board's, with the kind and index fixed at
 * construction. Labels reach the model by two routes: typed text through commitText(), and choices
 * from the menu or the suggestion through pick(). refresh() goes the other way and copies the
 * stored state into the widgets, except over text still being typed. m_typedOn ties the field's
 * content to the document and player it belongs to, so refresh() has to run before typing can be
 * committed.
 */
#include "annotator/views/inspector/CardColumn.h"

#include "annotator/VisualizerViewModel.h"
#include "annotator/cards/CardLabels.h"
#include "annotator/views/inspector/AnnotatorRectInfoButton.h"
#include "annotator/views/inspector/CardThumbnail.h"
#include "widgets/controls/PillLabel.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/InspectorStyle.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace quorvel {

namespace {

constexpr int kPadding = 6;
constexpr int kControlHeight = 28;

// Reads a label list that may be absent or shorter than the list of boxes: either case, like a
// negative index, gives no value instead of an access past the end.
std::optional<QString> entryOf(const std::optional<OptionalStrings> &list, int index)
{
    if (!list || index < 0 || std::size_t(index) >= list->size())
        return std::nullopt;
    return (*list)[std::size_t(index)];
}

} // namespace

CardColumn::CardColumn(VisualizerViewModel &model, Kind kind, int index, QWidget *parent)
    : QWidget(parent),
      m_model(model),
      m_kind(kind),
      m_index(index)
{
    const QString prefix = kind == Kind::player ? QStringLiteral("playerCard") : QStringLiteral("boardCard");
    setObjectName(prefix + QString::number(index));
    const QColor accent = kind == Kind::player ? AppStyle::orange() : AppStyle::purple();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(4);
    // Indexes start at 0 and titles at 1, so index 0 is "C1" for a player and "B1" for the board.
    m_title = new QPushButton((kind == Kind::player ? QStringLiteral("C") : QStringLiteral("B")) + QString::number(index + 1),
                              this);
    m_title->setObjectName(QStringLiteral("cardTitleButton"));
    // The title and the info button share a column's 48 points at its narrowest.
    m_title->setMinimumWidth(m_title->fontMetrics().horizontalAdvance(m_title->text()) + 10);
    connect(m_title, &QPushButton::clicked, this, [this] {
        if (m_kind == Kind::player)
            m_model.selectPlayerCard(m_index);
        else
            m_model.selectBoardCard(m_index);
    });
    header->addWidget(m_title);
    header->addStretch(1);
    m_info = new AnnotatorRectInfoButton(this);
    m_info->setFixedSize(18, 18);
    header->addWidget(m_info);
    column->addLayout(header);
    // Under the title rather than beside it: a column is too narrow for both.
    m_conflict = new PillLabel(tr("Conflict"), AppStyle::red(), AppStyle::red(0.1), 6, 2, this);
    m_conflict->setObjectName(QStringLiteral("cardConflictBadge"));
    m_conflict->setFont(AppStyle::caption2());
    column->addWidget(m_conflict, 0, Qt::AlignLeft);

    m_thumbnail = new CardThumbnail(accent, this);
    column->addWidget(m_thumbnail, 0, Qt::AlignHCenter);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("cardLabelField"));
    m_field->setPlaceholderText(tr("Label (e.g. Ah or back)"));
    m_field->setToolTip(m_field->placeholderText());
    m_field->setMinimumHeight(kControlHeight);
    // This signal and the request below can both arrive for the same text; commitText() clears the
    // modified flag, so the second one does nothing.
    connect(m_field, &QLineEdit::editingFinished, this, &CardColumn::commitText);
    // Navigation, Save and a change of player store the typed text first, into
    // the manifest it was typed on (a shortcut leaves the focus in the field).
    connect(&m_model, &VisualizerViewModel::commitEditsRequested, this, &CardColumn::commitText);
    column->addWidget(m_field);

    m_statusRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_statusRow->setSpacing(6);
    m_caption = AppStyle::plainLabel(QString(), AppStyle::caption2(), AppStyle::secondary(), this);
    m_caption->setObjectName(QStringLiteral("cardLabelCaption"));
    m_statusRow->addWidget(m_caption);
    m_statusRow->addStretch(1);
    m_suggestion = new QPushButton(this);
    m_suggestion->setObjectName(QStringLiteral("cardSuggestionButton"));
    m_suggestion->setToolTip(tr("Apply suggested label"));
    m_suggestion->setFont(AppStyle::caption2());
    InspectorStyle::makeProminent(m_suggestion, AppStyle::purple());
    // Appended after the prominent style, because of two style rules with equal specificity the
    // later one wins.
    m_suggestion->setStyleSheet(m_suggestion->styleSheet() + QStringLiteral("QPushButton { padding: 1px 6px; }"));
    // Applies the button's own text, which refresh() has normalized, and not the raw suggestion
    // from the manifest.
    connect(m_suggestion, &QPushButton::clicked, this, [this] { pick(m_suggestion->text()); });
    m_statusRow->addWidget(m_suggestion);
    column->addLayout(m_statusRow);

    m_value = new QPushButton(tr("Value"), this);
    m_value->setObjectName(QStringLiteral("cardValueMenu"));
    m_value->setMinimumHeight(kControlHeight);
    auto *menu = new QMenu(m_value);
    menu->setObjectName(QStringLiteral("cardValueMenuItems"));
    // The label is captured by value, since the loop's reference is gone by the time an entry is
    // chosen. The handlers read m_playerPosition when they run, so the menu stays valid after the
    // column moves to another player.
    for (const QString &label : allCardLabels())
        menu->addAction(label, this, [this, label] { pick(label); });
    // Opened by hand: a menu button's arrow would crowd "Value" in a narrow column.
    connect(m_value, &QPushButton::clicked, this,
            [this, menu] { menu->popup(m_value->mapToGlobal(QPoint(0, m_value->height()))); });
    column->addWidget(m_value);

    m_back = new QPushButton(tr("Back"), this);
    m_back->setObjectName(QStringLiteral("cardBackButton"));
    m_back->setMinimumHeight(kControlHeight);
    if (kind == Kind::player)
        m_back->setToolTip(tr("Set label to \u201cback\u201d"));
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (m_kind == Kind::player)
            m_model.setPlayerCardBack(m_playerPosition, m_index);
        else
            m_model.setBoardCardBack(m_index);
    });
    column->addWidget(m_back);
    column->addStretch(1);
}

QMenu *CardColumn::labelMenu() const
{
    // The menu is not attached to the button through setMenu(), so it is found by object name; the
    // name here must match the one given in the constructor.
    return m_value->findChild<QMenu *>(QStringLiteral("cardValueMenuItems"));
}

void CardColumn::commitText()
{
    // Leaving an untouched field is no edit, and a text typed on a document no
    // longer shown goes nowhere.
    if (!m_field->isModified() || m_typedOn != typingTarget())
        return;
    // Cleared before the model is called: if the call leads straight back into refresh(), the
    // field no longer counts as being typed in and takes the stored label, and a nested commit
    // finds nothing to do.
    m_field->setModified(false);
    if (m_kind == Kind::player)
        m_model.setPlayerCardLabelText(m_field->text(), m_playerPosition, m_index);
    else
        m_model.setBoardCardLabelText(m_field->text(), m_index);
}

void CardColumn::pick(const QString &label)
{
    // The label comes last here, while the text setters used by commitText() take it first.
    if (m_kind == Kind::player)
        m_model.setPlayerCardLabel(m_playerPosition, m_index, label);
    else
        m_model.setBoardCardLabel(m_index, label);
}

CardColumn::Target CardColumn::typingTarget() const
{
    // The card index is left out because it never changes for a column; a different document or
    // player position is what makes typed text stale.
    return Target{m_model.shownDocument(), m_playerPosition};
}

void CardColumn::refresh(std::size_t playerPosition, int width)
{
    // Set before anything else, since typingTarget() below must already describe the new player;
    // otherwise text typed for the previous one would be taken as belonging here.
    m_playerPosition = playerPosition;
    const VisualizerState &state = m_model.state();
    if (!state.manifest)
        return;
    const bool wasSelected = m_selected;
    setFixedWidth(width);
    // The 12 is the padding on both sides. A width of 100 gives a side of 88 and a thumbnail of
    // int(83.6) = 83; the lower bound of 1 keeps very small widths from producing a zero or
    // negative size.
    const int side = std::max(1, width - 12);
    m_thumbnail->setSide(std::max(1, int(0.95 * side)));

    std::optional<Rect> box;
    std::optional<QString> label;
    std::optional<QString> suggested;
    bool conflict = false;
    if (m_kind == Kind::player) {
        m_selected = state.selectedCardIdx == m_index;
        // A position past the last player leaves the box, label and suggestion unset, so the field
        // is emptied and no suggestion is offered.
        if (playerPosition < state.manifest->players.size()) {
            const PlayerHypothesis &h = state.manifest->players[playerPosition].hypothesis;
            if (std::size_t(m_index) < h.cardsRects.size())
                box = h.cardsRects[std::size_t(m_index)];
            label = entryOf(h.cardsLabels, m_index);
            suggested = entryOf(h.cardsSuggested, m_index);
        }
        conflict = m_model.isPlayerCardInConflict(playerPosition, std::size_t(m_index));
        m_thumbnail->setPicture(m_model.playerCardImage(playerPosition, m_index));
    } else {
        m_selected = state.selectedBoardIdx == m_index;
        const DatasetManifest::Table &table = state.manifest->table;
        if (table.boardCardsRects && std::size_t(m_index) < table.boardCardsRects->size())
            box = (*table.boardCardsRects)[std::size_t(m_index)];
        label = entryOf(table.boardCardsLabels, m_index);
        suggested = entryOf(table.boardCardsSuggested, m_index);
        conflict = m_model.isBoardCardInConflict(std::size_t(m_index));
        m_thumbnail->setPicture(m_model.boardCardImage(m_index));
    }
    if (box)
        m_info->setRect(*box);

    const QColor tint = m_selected ? (m_kind == Kind::player ? AppStyle::orange() : AppStyle::purple()) : AppStyle::gray();
    // The style sheet is rebuilt only when the wanted colour differs from the title's "tint"
    // property, which spares a restyle on refreshes that leave the selection alone.
    if (m_title->property("tint").value<QColor>() != tint) {
        InspectorStyle::makeProminent(m_title, tint);
        // A column is narrow: the title keeps a small padding so "C2" stays whole.
        m_title->setStyleSheet(m_title->styleSheet() + QStringLiteral("QPushButton { padding: 2px 6px; }"));
    }
    m_conflict->setVisible(conflict);

    // A text being typed stays while its document and player are shown; any
    // other shows the stored label (a text typed on another manifest is never
    // carried over to this one).
    const bool typing = m_field->hasFocus() && m_field->isModified() && m_typedOn == typingTarget();
    // Text is replaced when it differs from the stored label, and a leftover modified flag is
    // cleared even when it does not. Skipping the call for an unchanged field leaves its cursor
    // and selection alone.
    if (!typing && (m_field->text() != label.value_or(QString()) || m_field->isModified())) {
        m_field->setText(label.value_or(QString()));
        m_field->setModified(false);
    }
    // From here on the field belongs to the target now shown. If the user is typing, the two were
    // equal already, so nothing is lost.
    m_typedOn = typingTarget();
    const VisualizerViewModel::LabelCaption caption = VisualizerViewModel::labelCaption(label);
    m_caption->setText(caption.text);
    AppStyle::setTextColor(m_caption, caption.invalid ? AppStyle::red() : AppStyle::secondary());
    // An empty suggestion counts as none.
    const bool offer = suggested && !suggested->isEmpty();
    m_suggestion->setVisible(offer);
    if (offer)
        m_suggestion->setText(normalizeCardLabel(*suggested));
    // Repeated after the texts are set, because the resize caused by setFixedWidth() above
    // measured the old ones.
    placeSuggestion();
    // The background depends on the selection alone, so other changes need no repaint of the
    // column itself.
    if (m_selected != wasSelected)
        update();
}

void CardColumn::placeSuggestion()
{
    // The suggestion goes under the caption when the column is too narrow for both.
    const int room = width() - 2 * kPadding;
    // With a column 100 wide the room is 88: a caption of 40, the spacing of 6 and a button of 42
    // just fit on one line, while a button of 50 needs 96 and moves below.
    const int needed = m_caption->sizeHint().width() + m_statusRow->spacing() + m_suggestion->sizeHint().width();
    m_statusRow->setDirection(m_suggestion->isVisible() && needed > room ? QBoxLayout::TopToBottom
                                                                         : QBoxLayout::LeftToRight);
}

void CardColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width changes the room even when the texts stay the same.
    placeSuggestion();
}

void CardColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 6, 6);
    const QColor accent = m_kind == Kind::player ? AppStyle::orange(0.08) : AppStyle::purple(0.08);
    // The fill is faint in both states, so the child widgets drawn on top stay readable; the
    // accent appears for the selected card alone.
    painter.fillPath(path, m_selected ? accent : AppStyle::gray(0.06));
}

} // namespace quorvel
