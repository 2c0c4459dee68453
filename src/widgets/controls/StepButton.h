#pragma once

#include <QToolButton>

namespace quorvel {

// A 26 × 26 minus or plus step on a small rounded plate, the whole square
// clickable; its help text is "Decrease" or "Increase". The region settings
// card's seat count and the rectangle editor's rows use it.
class StepButton : public QToolButton {
    Q_OBJECT
public:
    enum class Direction { decrease, increase };

    explicit StepButton(Direction direction, QWidget *parent = nullptr);

    Direction direction() const { return m_direction; }
    // "minus" or "plus": the symbol it shows.
    QString symbol() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Direction m_direction;
};

} // namespace quorvel
