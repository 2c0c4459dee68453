/*
 * Connects a text box and two step buttons to a field model that owns the text and the value.
 * Typing, Return and button clicks go to the model first; sync() then copies its text back into
 * the box and lets the derived class announce the value. Focus changes are passed on without a
 * sync. The model's appear() runs at the first show, not at construction.
 */
#include "tracker/views/editor/StepperField.h"

#include "tracker/views/TrackerStyle.h"
#include "widgets/style/AppStyle.h"
#include "widgets/style/SymbolGlyph.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace quorvel {

// Return does not reach the base class, so QLineEdit's returnPressed is not emitted for it;
// listeners use returnKey instead.
void StepperTextBox::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit returnKey();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void StepperTextBox::focusInEvent(QFocusEvent *event)
{
    // The base class goes first, so the line edit has finished its own focus handling when
    // listeners run.
    QLineEdit::focusInEvent(event);
    emit focusChanged(true);
}

void StepperTextBox::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    emit focusChanged(false);
}

namespace {

QToolButton *stepButton(const QString &symbol, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    // Clicking a step button leaves the focus in the text box, so the model is not told that
    // editing ended.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(StepperField::buttonSize, StepperField::buttonSize);
    button->setIcon(SymbolGlyph::icon(symbol, parent->palette().color(QPalette::ButtonText), 12));
    button->setIconSize(QSize(12, 12));
    button->setAccessibleName(symbol == QLatin1String("minus") ? QStringLiteral("Decrease") : QStringLiteral("Increase"));
    return button;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedSize(1, StepperField::buttonSize);
    QPalette palette = line->palette();
    // A plain frame line is drawn in the WindowText colour, so this role sets the divider's
    // colour.
    palette.setColor(QPalette::WindowText, AppStyle::gray(0.35));
    line->setPalette(palette);
    return line;
}

} // namespace

StepperField::StepperField(std::unique_ptr<StepperFieldModel> model, QWidget *parent)
    : QWidget(parent), m_model(std::move(model))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_minus = stepButton(QStringLiteral("minus"), QStringLiteral("minusButton"), this);
    m_text = new StepperTextBox(this);
    m_text->setObjectName(QStringLiteral("stepperText"));
    m_text->setFrame(false);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setFixedSize(textWidth, buttonSize);
    QPalette textPalette = m_text->palette();
    // Lets the plate drawn in paintEvent() show through the text box.
    textPalette.setColor(QPalette::Base, Qt::transparent);
    m_text->setPalette(textPalette);
    m_plus = stepButton(QStringLiteral("plus"), QStringLiteral("plusButton"), this);
    row->addWidget(m_minus);
    row->addWidget(divider(this));
    row->addWidget(m_text);
    row->addWidget(divider(this));
    row->addWidget(m_plus);
    // The fixed parts add up to 28 + 1 + 60 + 1 + 28 = 118 wide and 28 high.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // textEdited fires only for the user's edits. The setText() in sync() does not raise it, so
    // writing the model's text back cannot loop into editText().
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model->editText(text);
        sync();
    });
    connect(m_text, &StepperTextBox::returnKey, this, [this] {
        m_model->pressReturn();
        sync();
    });
    connect(m_text, &StepperTextBox::focusChanged, this, [this](bool focused) { m_model->setFocused(focused); });
    connect(m_minus, &QToolButton::clicked, this, [this] {
        m_model->minus();
        sync();
    });
    connect(m_plus, &QToolButton::clicked, this, [this] {
        m_model->plus();
        sync();
    });
}

// Text that already matches is left alone, because setText() would move the cursor and clear the
// undo history. announce() still runs then: a typed digit the model accepts leaves both texts
// equal but may change the value.
void StepperField::sync()
{
    const QString text = m_model->text();
    if (m_text->text() != text) {
        // While typing, the cursor stays where it was (the model only dropped
        // characters); a rewrite from the value leaves it at the end.
        const bool typing = m_text->hasFocus();
        // The cursor is read before setText() moves it and is capped to the new length. If "12a"
        // becomes "12" with the cursor at 3, it lands at min(3, 2) = 2.
        const int cursor = std::min<int>(m_text->cursorPosition(), int(text.size()));
        m_text->setText(text);
        if (typing)
            m_text->setCursorPosition(cursor);
    }
    announce();
}

void StepperField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_appeared) {
        // Hiding and showing the field again does not repeat appear(). The first sync() waits for
        // this moment because it calls announce(), which is pure virtual and has no implementation
        // to run while the base constructor is active.
        m_appeared = true;
        m_model->appear();
        sync();
    }
}

void StepperField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    TrackerStyle::paintPlate(painter, rect(), 6, 0.1, 0.25);
}

} // namespace quorvel
