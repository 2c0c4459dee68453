#pragma once

#include <QFrame>

class QPlainTextEdit;
class QPushButton;

namespace quorvel {

// A block of monospaced, selectable text with a "Copy" button that puts the
// whole text on the clipboard. The button reads "Copied" for 1.2 s after a press;
// each press schedules its own reset, so a second press does not extend it.
class CopyBox : public QFrame {
    Q_OBJECT

public:
    static constexpr int copiedFeedbackMs = 1200;

    explicit CopyBox(const QString &text, bool wrapLines = true, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    bool isCopied() const { return m_copied; }
    QPushButton *copyButton() const { return m_button; }
    QPlainTextEdit *textView() const { return m_view; }

    void copy();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setCopied(bool copied);

    QString m_text;
    bool m_copied = false;
    QPlainTextEdit *m_view;
    QPushButton *m_button;
};

} // namespace quorvel
