#pragma once

#include <QPushButton>

namespace quorvel {

// A push button whose one line of text is cut in the middle when the row gives
// it less room than the text needs (and at `maximumTextWidth` at most), so a long
// name never pushes its neighbours out of a narrow column. text() is the full
// text; the tooltip is the caller's.
class ElidingButton : public QPushButton {
    Q_OBJECT
public:
    explicit ElidingButton(const QIcon &icon, int maximumTextWidth, QWidget *parent = nullptr);

    // The text as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize hintFor(const QString &text) const;
    int textRoom() const;

    int m_maximumTextWidth;
};

} // namespace quorvel
