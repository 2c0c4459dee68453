#pragma once

#include <QFrame>

#include <optional>

namespace quorvel {

// The frame around every section card and inspector panel of the Session
// screen: 8 of padding, a thin gray rounded outline, full width, content at the
// top, and an optional minimum height.
class CardChrome : public QFrame {
    Q_OBJECT
public:
    explicit CardChrome(QWidget *content, std::optional<int> minimumHeight = std::nullopt,
                        QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_content;
};

} // namespace quorvel
