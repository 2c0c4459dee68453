#pragma once

#include "tracker/StepperFieldModel.h"

#include <QLineEdit>
#include <QWidget>

#include <memory>

class QToolButton;

namespace quorvel {

// The text box of a stepper field: Return rewrites the text from the value and
// stays in the box (it does not also press the sheet's default button); focus
// changes are reported.
class StepperTextBox : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusChanged(bool focused);
    void returnKey();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// A minus button, a short centred text box and a plus button in one rounded
// frame. The widget only shows its field model's text and forwards the user's
// actions to it; `MoneySelectorField` and `IntSelectorField` bring the model.
class StepperField : public QWidget {
    Q_OBJECT
public:
    static constexpr int buttonSize = 28;
    static constexpr int textWidth = 60;

    StepperTextBox *textBox() const { return m_text; }
    QToolButton *minusButton() const { return m_minus; }
    QToolButton *plusButton() const { return m_plus; }

protected:
    StepperField(std::unique_ptr<StepperFieldModel> model, QWidget *parent);

    StepperFieldModel &fieldModel() const { return *m_model; }
    // Shows the model's text; called after everything that may change it.
    void sync();
    // Emits the value when it changed since the last time.
    virtual void announce() = 0;

    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<StepperFieldModel> m_model;
    StepperTextBox *m_text;
    QToolButton *m_minus;
    QToolButton *m_plus;
    bool m_appeared = false;
};

} // namespace quorvel
