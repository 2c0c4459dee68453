/*
 * Builds the widgets of an account form and keeps them in step with the store. A subclass calls
 * build first, since that creates the layout addField fills and the widgets refresh touches, and
 * then adds its fields. Typing and the store's busy and error signals lead to refresh, which reads
 * the state afresh from the fields and the store. A click on the button, Return in a field or the
 * key handler lead to runAction, which starts the subclass's operation and calls
 * afterStoreOperation once its future has finished.
 */
#include "account/views/AccountFormView.h"

#include "account/UserStore.h"
#include "account/views/AccountFonts.h"
#include "account/views/AccountIcons.h"
#include "account/views/BusyIndicator.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// Formats a colour for a style sheet, replacing its own alpha: black at 0.06 gives "rgba(0, 0, 0,
// 0.06)".
QString rgba(QColor color, double alpha)
{
    color.setAlphaF(alpha);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 2));
}

} // namespace

// Creates no widgets. Until build has run, the button, the labels and the effect are null, so
// neither refresh nor addField may be called.
AccountFormView::AccountFormView(UserStore *store, std::function<void()> onClose, QWidget *parent)
    : QWidget(parent), m_store(store), m_onClose(std::move(onClose))
{
}

// Takes the larger value of each dimension: a layout hint of 300 by 200 with a minimum of 360 by
// 180 gives 360 by 200.
QSize AccountFormView::sizeHint() const { return QWidget::sizeHint().expandedTo(m_look.minimumSize); }

void AccountFormView::build(const Look &look)
{
    m_look = look;
    setMaximumWidth(420);

    auto *screen = new QVBoxLayout(this);
    screen->setContentsMargins(16, 16, 16, 16);
    screen->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(look.title);
    title->setObjectName(QStringLiteral("titleLabel"));
    title->setFont(scaledFont(font(), 1.4, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_closeButton = new QToolButton;
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setIcon(AccountIcons::close());
    m_closeButton->setIconSize(QSize(22, 22));
    m_closeButton->setFixedSize(30, 30);
    m_closeButton->setToolTip(QStringLiteral("Close"));
    // Keeps the button out of the Tab order, and a click on it does not take the focus from a
    // field.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    // An empty std::function would throw when called, here or on Escape, so the subclass must pass
    // a real callback.
    connect(m_closeButton, &QToolButton::clicked, this, [this] { m_onClose(); });
    header->addWidget(m_closeButton);
    screen->addLayout(header);

    // This spacer and its twin below share the spare height equally, which keeps the fields
    // centred between the header and the error text. The layout between them is empty until
    // addField fills it.
    screen->addSpacerItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
    m_fieldsLayout = new QVBoxLayout;
    m_fieldsLayout->setSpacing(16);
    screen->addLayout(m_fieldsLayout);
    screen->addSpacerItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));

    m_errorLabel = new QLabel;
    m_errorLabel->setObjectName(QStringLiteral("errorLabel"));
    // The store's text is shown as it is, never as markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setFont(scaledFont(font(), 0.85, QFont::Normal));
    // The system red of the appearance: the light one on a light window, the
    // brighter dark-appearance one on a dark window, where the light one is
    // hard to read.
    const bool dark = palette().color(QPalette::Window).lightness() < palette().color(QPalette::WindowText).lightness();
    // A window lightness of 50 against text at 255 counts as dark; 240 against 0 does not.
    m_errorLabel->setStyleSheet(dark ? QStringLiteral("color: #ff766e;") : QStringLiteral("color: #d70015;"));
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    screen->addWidget(m_errorLabel);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    m_button = new QPushButton;
    m_button->setObjectName(QStringLiteral("primaryButton"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setStyleSheet(QStringLiteral(
        "QPushButton#primaryButton { border: 1px solid %1; border-radius: 6px; background: transparent; }"
        "QPushButton#primaryButton:hover { background: %2; }"
        "QPushButton#primaryButton:pressed { background: %3; }")
                                .arg(rgba(palette().color(QPalette::WindowText), 0.8),
                                     rgba(palette().color(QPalette::WindowText), 0.06),
                                     rgba(palette().color(QPalette::WindowText), 0.12)));
    // The button has no text of its own: the busy indicator and a label sit in a layout inside it,
    // centred by the stretch at either end.
    auto *label = new QHBoxLayout(m_button);
    label->setContentsMargins(13, 13, 13, 13);
    label->setSpacing(8);
    label->addStretch(1);
    m_busy = new BusyIndicator;
    m_busy->setObjectName(QStringLiteral("busyIndicator"));
    label->addWidget(m_busy);
    m_buttonLabel = new QLabel(look.buttonText);
    m_buttonLabel->setObjectName(QStringLiteral("primaryButtonText"));
    // Lets presses on the text through to the button beneath.
    m_buttonLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont buttonFont = font();
    buttonFont.setPointSizeF(font().pointSizeF() * 1.1);
    buttonFont.setWeight(QFont::DemiBold);
    m_buttonLabel->setFont(buttonFont);
    label->addWidget(m_buttonLabel);
    label->addStretch(1);
    // A QPushButton sizes itself from its own text, not from a layout inside it.
    m_button->setMinimumHeight(label->sizeHint().height());
    m_button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without a text of its own, the button would have no name for a screen reader.
    m_button->setAccessibleName(look.buttonText);
    // The effect applies to the button with its children, so the label and the indicator fade
    // along with the frame.
    m_opacity = new QGraphicsOpacityEffect(m_button);
    m_button->setGraphicsEffect(m_opacity);
    connect(m_button, &QPushButton::clicked, this, [this] { runAction(); });
    // The button and the stretch before it have the same factor, so the button takes about half of
    // the row.
    buttonRow->addWidget(m_button, 1);
    screen->addLayout(buttonRow);

    // Connected but not called here: refresh asks the subclass for requiredFieldsFilled, and its
    // fields are added only after build.
    connect(m_store, &UserStore::isBusyChanged, this, &AccountFormView::refresh);
    connect(m_store, &UserStore::lastErrorChanged, this, &AccountFormView::refresh);
}

QLineEdit *AccountFormView::addField(const QString &objectName, const QString &label, const QString &placeholder,
                                     FieldKind kind)
{
    auto *group = new QVBoxLayout;
    group->setSpacing(8);
    auto *caption = new QLabel(label);
    caption->setFont(scaledFont(font(), 0.92, QFont::Normal));
    caption->setForegroundRole(QPalette::PlaceholderText);
    group->addWidget(caption);

    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    caption->setBuddy(field);
    if (kind == FieldKind::Password)
        field->setEchoMode(QLineEdit::Password);
    if (kind == FieldKind::Email)
        field->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    if (kind == FieldKind::Password)
        field->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    field->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid %1; border-radius: 8px; padding: 11px 8px;"
                                        " background: %2; }"
                                        "QLineEdit:focus { border: 1px solid %3; }")
                             .arg(rgba(palette().color(QPalette::WindowText), 0.3),
                                  rgba(palette().color(QPalette::Base), 0.6),
                                  rgba(palette().color(QPalette::Highlight), 0.9)));
    group->addWidget(field);
    m_fieldsLayout->addLayout(group);
    // keyPressEvent looks up the focused widget in this list to recognise a Return that a field
    // has handled.
    m_fields.append(field);

    connect(field, &QLineEdit::textChanged, this, &AccountFormView::refresh);
    // Submitting a field starts the action whatever the fields hold.
    connect(field, &QLineEdit::returnPressed, this, &AccountFormView::runAction);
    return field;
}

double AccountFormView::primaryButtonOpacity() const { return m_opacity->opacity(); }

// Asks for the indicator's own hidden flag; isVisible would also be false whenever the form itself
// is not on screen.
bool AccountFormView::isShowingBusy() const { return !m_busy->isHidden(); }

void AccountFormView::refresh()
{
    const bool filled = requiredFieldsFilled();
    const bool busy = m_store->isBusy();
    m_button->setEnabled(filled && !busy);
    // The opacity follows the fields alone: with filled fields and a running action the button is
    // disabled yet fully opaque, and shows the indicator.
    m_opacity->setOpacity(filled ? 1.0 : 0.6);
    m_busy->setVisible(busy);

    const std::optional<QString> &error = m_store->lastError();
    m_errorLabel->setVisible(error.has_value());
    m_errorLabel->setText(error.value_or(QString()));
}

void AccountFormView::runAction()
{
    // With the form as context, the continuation is dropped if the form is destroyed first.
    // UserStore finishes its futures after failures too, so afterStoreOperation has to read the
    // outcome from the store.
    startStoreOperation().then(this, [this] { afterStoreOperation(); });
}

// QLineEdit emits returnPressed and still lets the key event travel up to this widget, so without
// the check on the fields one press would start the action twice.
void AccountFormView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        m_onClose();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the keypad carries KeypadModifier, which is therefore masked out; Return with
        // Shift, Ctrl or another modifier goes to the base class.
        if (event->modifiers() & ~Qt::KeypadModifier)
            break;
        // A field has already submitted this press.
        if (m_fields.contains(qobject_cast<QLineEdit *>(focusWidget())))
            return;
        // The press ends here even when no action starts, because the event stays accepted and
        // does not reach a parent widget.
        if (m_look.returnShortcut && m_button->isEnabled())
            runAction();
        return;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

} // namespace quorvel
