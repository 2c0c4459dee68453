#pragma once

#include <QPushButton>

class QLabel;

namespace quorvel {

// The tool row's status line: the status text on one line in a thin rounded
// outline; a text too long for it shows its headline (the words before its
// first colon), else it is cut at the end. A click opens a popover with the
// whole text, selectable for copying.
class StatusBadge : public QPushButton {
    Q_OBJECT
public:
    explicit StatusBadge(QWidget *parent = nullptr);

    void setStatus(const QString &status);
    QString status() const { return m_status; }
    // The text as the badge shows it at its width.
    QString shownText() const;
    // Opens the popover below the badge; it reports its closing through `closed`.
    void openPopover();
    QWidget *popover() const { return m_popover; }

signals:
    void popoverClosed();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
    QWidget *m_popover = nullptr;
    QLabel *m_popoverText = nullptr;
};

} // namespace quorvel
