#pragma once

#include "widgets/regions/KeyEvent.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quorvel {

// The keyboard of a canvas that holds region overlays: a focusable background
// layer, transparent to the pointer, that turns each key press into a KeyEvent
// for its one handler. A canvas has exactly one, so stacked overlays never
// compete for focus; the handler passes the key to the overlay that holds the
// selection.
//
// Keys are consumed, except Escape and Tab: Escape belongs to the window (the
// preview's "Deselect") and Tab moves focus. Focus is taken when the view is
// shown, unless a text input has it, and whenever the canvas is clicked.
class KeyCaptureView : public QWidget {
    Q_OBJECT
public:
    using Handler = std::function<void(const KeyEvent &)>;

    explicit KeyCaptureView(QWidget *parent = nullptr);

    // Replaced whenever the owner has a new one, so keys reach its current state.
    void setOnKey(Handler handler) { m_onKey = std::move(handler); }
    bool hasHandler() const { return static_cast<bool>(m_onKey); }

    // The event for a Qt key and its modifiers; none for keys this view leaves to
    // the window (Escape, Tab). Ctrl counts as the alternate modifier too, since
    // many window managers keep Alt+arrow for themselves; Meta is ignored.
    static std::optional<KeyEvent> keyEventFor(int key, Qt::KeyboardModifiers modifiers);

    // Takes keyboard focus unless a text input of the window holds it.
    void takeFocusUnlessTyping();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Handler m_onKey;
};

} // namespace quorvel
