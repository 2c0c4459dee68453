/*
 * Edits its own copy of a game session through cards for details, money, tournament, model and
 * notes. The constructor builds the cards from that copy and connects their controls; a control's
 * change is written into m_session and then goes to edited(), which recomputes the badges, the
 * warning and what is visible, and emits changed. All cards must exist before edited() first runs,
 * because it uses their widgets without null checks. Values flow from the controls to the session,
 * and edited() does not write back into the input fields.
 */
#include "tracker/views/editor/SessionEditor.h"

#include "tracker/SessionEditorValues.h"
#include "tracker/views/editor/DateTimePicker.h"
#include "tracker/views/editor/EditorBadge.h"
#include "tracker/views/editor/EditorCard.h"
#include "tracker/views/editor/IntSelectorField.h"
#include "tracker/views/editor/ModelChip.h"
#include "tracker/views/editor/MoneySelectorField.h"
#include "widgets/style/AppStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorvel {

namespace {

// The chip strip scrolls sideways with an ordinary mouse wheel too, since it has
// no scroll bar to drag.
class ChipStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // A sideways movement wins if there is one, else the vertical one is used. Turning the
        // wheel down by one usual notch gives -120, so the bar moves 120 to the right; setValue
        // keeps it within its range.
        const int delta = event->angleDelta().x() != 0 ? event->angleDelta().x() : event->angleDelta().y();
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - delta);
        // Accepting the event keeps a scrolling area around the editor from moving as well.
        event->accept();
    }
};

// An empty text stores no value; any other text is stored as typed.
std::optional<QString> storedText(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

} // namespace

SessionEditor::SessionEditor(const GameSession &draft, const QStringList &usedModels, QWidget *parent,
                             DateTimePickerModel::Clock now, QTimeZone timeZone)
    : QWidget(parent), m_session(draft), m_now(std::move(now)), m_timeZone(std::move(timeZone))
{
    setObjectName(QStringLiteral("sessionEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 4);
    column->setSpacing(18);

    auto *first = new QHBoxLayout;
    first->setSpacing(14);
    first->addWidget(buildDetails(), 1, Qt::AlignTop);
    first->addWidget(buildMoney(), 1, Qt::AlignTop);
    column->addLayout(first);

    column->addWidget(buildTournament());

    auto *third = new QHBoxLayout;
    third->setSpacing(14);
    third->addWidget(buildModel(usedModels), 1, Qt::AlignTop);
    third->addWidget(buildNotes(), 1, Qt::AlignTop);
    column->addLayout(third);
    column->addStretch(1);
    // Brings badges, warning and visibility in line with the draft. The changed signal sent here
    // reaches no outside listener, as none can be connected during construction.
    edited();
}

QWidget *SessionEditor::buildDetails()
{
    auto *card = new EditorCard(QStringLiteral("Details"), 23);
    card->setObjectName(QStringLiteral("detailsCard"));
    m_type = new QComboBox;
    m_type->setObjectName(QStringLiteral("editorTypeMenu"));
    // Each entry carries its enum value as item data, so selecting and reading back do not depend
    // on the order of the list.
    for (auto type : GameSession::allGameTypes)
        m_type->addItem(GameSession::rawText(type), int(type));
    m_type->setCurrentIndex(m_type->findData(int(m_session.type)));
    m_type->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    card->body()->addWidget(m_type);
    // activated fires for a choice by the user and not for setCurrentIndex, so selecting the
    // draft's type does not count as an edit.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_session.type = GameSession::GameType(m_type->itemData(index).toInt());
        edited();
    });

    m_date = new DateTimePicker(m_session.date, false, nullptr, m_now, m_timeZone);
    card->body()->addWidget(m_date);
    // Connected before the picker is first shown, so a date the picker adjusts at that moment also
    // reaches the session.
    connect(m_date, &DateTimePicker::dateChanged, this, [this](const QDateTime &date) {
        m_session.date = date;
        edited();
    });

    m_badgeRow = new QWidget;
    auto *badges = new QHBoxLayout(m_badgeRow);
    badges->setContentsMargins(0, 0, 0, 0);
    badges->setSpacing(8);
    // Both badges are created once and then reused; edited() fills them by position, so their
    // object names rely on the net badge coming before the ROI badge in detailBadges.
    for (int i = 0; i < 2; ++i) {
        auto *badge = new EditorBadge;
        badge->setObjectName(i == 0 ? QStringLiteral("netBadge") : QStringLiteral("roiBadge"));
        badges->addWidget(badge);
        m_badges << badge;
    }
    badges->addStretch(1);
    card->body()->addWidget(m_badgeRow);
    return card;
}

QWidget *SessionEditor::buildMoney()
{
    auto *card = new EditorCard(QStringLiteral("Money"), 12);
    card->setObjectName(QStringLiteral("moneyCard"));
    // The range is symmetric around zero, so negative amounts can be entered too.
    m_invested = new MoneySelectorField(m_session.invested, -moneyLimit, moneyLimit);
    m_invested->setObjectName(QStringLiteral("investedField"));
    m_cashOut = new MoneySelectorField(m_session.cashOut, -moneyLimit, moneyLimit);
    m_cashOut->setObjectName(QStringLiteral("cashOutField"));
    card->body()->addWidget(new EditorCard(QStringLiteral("Invested"), m_invested));
    card->body()->addWidget(new EditorCard(QStringLiteral("Cash out"), m_cashOut));
    connect(m_invested, &MoneySelectorField::valueChanged, this, [this](double value) {
        m_session.invested = value;
        edited();
    });
    connect(m_cashOut, &MoneySelectorField::valueChanged, this, [this](double value) {
        m_session.cashOut = value;
        edited();
    });
    return card;
}

// The pointer to member names which optional count of the session the field edits, so place,
// entrants and prize places share this code. The lambda keeps it and applies it to m_session at
// the time of the change.
IntSelectorField *SessionEditor::countField(std::optional<qint64> GameSession::*member, const QString &name)
{
    // The field sees 0 for "not set" and clears the value when it writes 0.
    auto *field = new IntSelectorField((m_session.*member).value_or(0), 0, countLimit);
    field->setObjectName(name);
    connect(field, &IntSelectorField::valueChanged, this, [this, member](qint64 value) {
        m_session.*member = value == 0 ? std::nullopt : std::optional<qint64>(value);
        edited();
    });
    return field;
}

QWidget *SessionEditor::buildTournament()
{
    auto *card = new EditorCard(QStringLiteral("Tournament"), 12);
    card->setObjectName(QStringLiteral("tournamentCard"));
    m_place = countField(&GameSession::place, QStringLiteral("placeField"));
    m_entrants = countField(&GameSession::entrants, QStringLiteral("entrantsField"));
    m_prizePlaces = countField(&GameSession::prizePlaces, QStringLiteral("prizePlacesField"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(12);
    grid->addWidget(new EditorCard(QStringLiteral("Place"), m_place), 0, 0);
    grid->addWidget(new EditorCard(QStringLiteral("Entrants"), m_entrants), 0, 1);
    grid->addWidget(new EditorCard(QStringLiteral("Prize places"), m_prizePlaces), 0, 2);
    // Equal stretch gives the three field rows the same share of the width.
    for (int i = 0; i < 3; ++i)
        grid->setColumnStretch(i, 1);
    card->body()->addLayout(grid);
    m_warning = AppStyle::plainLabel(QString(), AppStyle::caption(), AppStyle::orange());
    m_warning->setObjectName(QStringLiteral("tournamentWarning"));
    m_warning->setWordWrap(true);
    card->body()->addWidget(m_warning);
    m_itm = new EditorBadge;
    m_itm->setObjectName(QStringLiteral("inTheMoneyBadge"));
    card->body()->addWidget(m_itm, 0, Qt::AlignLeft);
    // Kept so that edited() can hide the whole card for other game types. Hiding leaves the counts
    // in the session untouched, so they are there again when the type is switched back.
    m_tournament = card;
    return card;
}

QWidget *SessionEditor::buildModel(const QStringList &usedModels)
{
    auto *card = new EditorCard(QStringLiteral("Model"), 12);
    card->setObjectName(QStringLiteral("modelCard"));
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    stack->addWidget(AppStyle::plainLabel(QStringLiteral("Model name (optional)"), AppStyle::caption(),
                                          AppStyle::secondary()));
    m_model = new QLineEdit(m_session.modelName.value_or(QString()));
    m_model->setObjectName(QStringLiteral("modelNameField"));
    stack->addWidget(m_model);
    // The initial text is given to the constructor before this connection exists, so loading the
    // draft does not count as an edit.
    connect(m_model, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_session.modelName = storedText(text);
        edited();
    });
    // Without used names there is no strip at all, and m_chips stays empty.
    if (!usedModels.isEmpty()) {
        auto *strip = new ChipStrip;
        strip->setObjectName(QStringLiteral("modelChips"));
        strip->setFrameShape(QFrame::NoFrame);
        strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The row of chips widens to fill the strip but does not shrink below its minimum width;
        // what exceeds the strip is reached by scrolling.
        strip->setWidgetResizable(true);
        auto *chips = new QWidget;
        chips->setAutoFillBackground(false);
        auto *row = new QHBoxLayout(chips);
        row->setContentsMargins(0, 2, 0, 2);
        row->setSpacing(8);
        for (const QString &name : usedModels) {
            auto *chip = new ModelChip(name);
            // Setting the text fires textChanged, so a chip takes the same path into the session
            // as typing. The name is captured by value because the click comes long after the
            // loop.
            connect(chip, &ModelChip::clicked, this, [this, name] { m_model->setText(name); });
            row->addWidget(chip);
            m_chips << chip;
        }
        row->addStretch(1);
        strip->setWidget(chips);
        strip->viewport()->setAutoFillBackground(false);
        // Neither scroll bar takes up room, so the height of the chips' own row is enough; it is
        // measured once the row is filled.
        strip->setFixedHeight(chips->sizeHint().height());
        stack->addWidget(strip);
    }
    card->body()->addLayout(stack);
    return card;
}

QWidget *SessionEditor::buildNotes()
{
    auto *card = new EditorCard(QStringLiteral("Notes"), 12);
    card->setObjectName(QStringLiteral("notesCard"));
    auto *stack = new QVBoxLayout;
    stack->setSpacing(8);
    stack->addWidget(AppStyle::plainLabel(QStringLiteral("Notes"), AppStyle::caption(), AppStyle::secondary()));
    m_notes = new QPlainTextEdit(m_session.notes.value_or(QString()));
    m_notes->setObjectName(QStringLiteral("notesField"));
    // Tab moves on to the next control instead of putting a tab character into the notes.
    m_notes->setTabChangesFocus(true);
    stack->addWidget(m_notes);
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        // QPlainTextEdit's textChanged carries no text, so it is read from the box.
        m_session.notes = storedText(m_notes->toPlainText());
        fitNotes();
        edited();
    });
    card->body()->addLayout(stack);
    // The draft's notes were set before the connection, so the first height has to be worked out
    // here.
    fitNotes();
    return card;
}

// Three lines high, growing to five as the text grows, then scrolling.
void SessionEditor::fitNotes()
{
    // The layout of a plain text document reports its height in lines, not pixels, and wrapped
    // lines count too.
    const double lines = m_notes->document()->documentLayout()->documentSize().height();
    // Two lines still give 3, four give 4 and nine give 5, beyond which the box scrolls.
    const int shown = std::clamp(int(std::ceil(lines)), 3, 5);
    const int lineHeight = m_notes->fontMetrics().lineSpacing();
    // Frame and document margin count twice, for top and bottom. With a line height of 16, a frame
    // of 1 and a margin of 4, four lines make 4 × 16 + 2 + 8 = 74.
    const int frame = 2 * m_notes->frameWidth() + int(2 * m_notes->document()->documentMargin());
    m_notes->setFixedHeight(shown * lineHeight + frame);
}

// Refreshes all that is derived from m_session, so a handler must store its value before calling
// this. Signal handlers and the constructor both end here.
void SessionEditor::edited()
{
    m_tournament->setVisible(m_session.type == GameSession::GameType::tournament);
    const QList<SessionEditorValues::Badge> badges = SessionEditorValues::detailBadges(m_session);
    // detailBadges may return fewer badges than there are widgets. With one returned, the first
    // widget shows it and the second is hidden, keeping its old content unseen.
    for (int i = 0; i < m_badges.size(); ++i) {
        m_badges[i]->setVisible(i < badges.size());
        if (i < badges.size())
            m_badges[i]->setBadge(badges[i]);
    }
    const auto warning = SessionEditorValues::tournamentWarning(m_session);
    m_warning->setText(warning.value_or(QString()));
    m_warning->setVisible(warning.has_value());
    const auto itm = SessionEditorValues::inTheMoneyBadge(m_session);
    m_itm->setVisible(itm.has_value());
    if (itm)
        m_itm->setBadge(*itm);
    // Emitted last, so a listener finds the session and the widgets already in their new state.
    emit changed();
}

void SessionEditor::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_focused) {
        // Set on the first show, so hiding and showing the editor again does not pull the focus
        // away from where the user left it.
        m_focused = true;
        // The Invested box takes the keyboard once the sheet is up, its text
        // selected so that typing replaces it.
        QTimer::singleShot(0, this, [this] { m_invested->textBox()->setFocus(Qt::TabFocusReason); });
    }
}

} // namespace quorvel
