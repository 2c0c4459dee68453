#pragma once

#include <QColor>
#include <QWidget>

namespace quorvel {

// A filled circle of a set diameter: the validity and status dots of the
// inspector panels. Hidden from accessibility; the tooltip says what it means.
class StatusDot : public QWidget {
    Q_OBJECT
public:
    explicit StatusDot(int diameter, QWidget *parent = nullptr);

    void setColor(const QColor &color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace quorvel
