#pragma once

#include <QString>

namespace quorvel {

// The text rules of the session editor's stepper fields, apart from their widgets.
// The bound value is what counts; the text box holds a separate text that is
// parsed into the value on every change (also the changes the field makes
// itself) and rewritten from the value only when the field appears, on Return,
// after minus and plus, and when the value changes from outside while the box has
// no keyboard focus. Losing the focus by itself rewrites nothing.
class StepperFieldModel {
public:
    virtual ~StepperFieldModel() = default;

    QString text() const { return m_text; }
    bool isFocused() const { return m_focused; }
    void setFocused(bool focused) { m_focused = focused; }

    void appear() { setText(displayText()); }
    void editText(const QString &text) { setText(text); }
    // The typed text is read once more, then shown as the value's own text
    // (also when it did not read as a number).
    void pressReturn();
    virtual void minus() = 0;
    virtual void plus() = 0;

protected:
    // Sets the text and reads it into the value.
    void setText(const QString &text);
    // After the value changed: shown at once unless the box is being typed in.
    void valueChanged();

    virtual void readText() = 0;
    virtual QString displayText() const = 0;

private:
    QString m_text;
    bool m_focused = false;
};

} // namespace quorvel
