/*
 * Turns key presses into KeyEvents for one handler. Both event() and keyPressEvent ask
 * keyEventFor, so one function decides which keys are taken. An arrow may first arrive as a
 * ShortcutOverride; accepting it makes Qt send a normal key press instead of running a shortcut,
 * and that press then reaches the handler.
 */
#include "widgets/regions/KeyCaptureView.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace quorvel {

KeyCaptureView::KeyCaptureView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("keyCaptureView"));
    setFocusPolicy(Qt::StrongFocus);
    // The overlay above it gets the pointer; this layer only listens to keys.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::optional<KeyEvent> KeyCaptureView::keyEventFor(int key, Qt::KeyboardModifiers modifiers)
{
    // Shift+Tab arrives as Key_Backtab, so it needs its own test.
    if (key == Qt::Key_Escape || key == Qt::Key_Tab || key == Qt::Key_Backtab)
        return std::nullopt;
    KeyEvent event;
    switch (key) {
    case Qt::Key_Left:
        event.code = KeyEvent::Code::left;
        break;
    case Qt::Key_Right:
        event.code = KeyEvent::Code::right;
        break;
    case Qt::Key_Up:
        event.code = KeyEvent::Code::up;
        break;
    case Qt::Key_Down:
        event.code = KeyEvent::Code::down;
        break;
    default:
        event.code = KeyEvent::Code::other;
        break;
    }
    // Ctrl+Shift+Left, for instance, gives the code left with both shift and option set.
    event.shift = modifiers.testFlag(Qt::ShiftModifier);
    event.option = modifiers.testFlag(Qt::AltModifier) || modifiers.testFlag(Qt::ControlModifier);
    return event;
}

void KeyCaptureView::takeFocusUnlessTyping()
{
    const QWidget *current = QApplication::focusWidget();
    // Only a text input in this view's own window keeps the focus; one in another window does not
    // count.
    if (current && current != this && current->window() == window()
        && (qobject_cast<const QLineEdit *>(current) || qobject_cast<const QAbstractSpinBox *>(current)
            || qobject_cast<const QTextEdit *>(current) || qobject_cast<const QPlainTextEdit *>(current)))
        return;
    setFocus(Qt::OtherFocusReason);
}

bool KeyCaptureView::event(QEvent *event)
{
    // Arrow combinations are the overlay's even where a window shortcut uses
    // them; everything else (Escape first of all) stays with the window.
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        const std::optional<KeyEvent> mapped = keyEventFor(key->key(), key->modifiers());
        // A key mapped to other is not claimed here, so a shortcut on it wins and the handler sees
        // it only if there is none.
        if (mapped && mapped->code != KeyEvent::Code::other) {
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

void KeyCaptureView::keyPressEvent(QKeyEvent *event)
{
    const std::optional<KeyEvent> mapped = keyEventFor(event->key(), event->modifiers());
    if (!mapped) {
        event->ignore();
        return;
    }
    // Accepted even without a handler, so the key does not travel on to the parent.
    event->accept();
    if (m_onKey)
        m_onKey(*mapped);
}

void KeyCaptureView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    takeFocusUnlessTyping();
}

} // namespace quorvel
