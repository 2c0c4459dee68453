#pragma once

#include <QFrame>

#include <optional>

namespace quorvel {

// The frame around every section card and inspector panel of the Session
// screen: 8 of padding, a thin gray rounded outline, full width, content at the
// top, and an optional minimum height. The minimum is a lower bound only: the
// card is never shorter than its content needs, and a column of cards inside a
// scroll area scrolls rather than squeeze a card below its natural height.
class CardChrome : public QFrame {
    Q_OBJECT
public:
    explicit CardChrome(QWidget *content, std::optional<int> minimumHeight = std::nullopt,
                        QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // The height the card keeps at the least, content aside; none without one.
    std::optional<int> minimumHeightBound() const { return m_minimumHeight; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
    std::optional<int> m_minimumHeight;
};

} // namespace quorvel
