#pragma once

#include <QAbstractButton>

#include <optional>

namespace quorvel {

// The dataset card's switch: a full-width rounded rectangle with a symbol, a
// title and a status dot (green while on). The whole rectangle is the click
// target; a click asks the owner to flip the value (isOnChangeRequested), and the
// control shows whatever the owner sets. The outline follows the pointer, the
// fill the value and the light or dark palette.
class RectToggle : public QAbstractButton {
    Q_OBJECT
public:
    RectToggle(const QString &title, const QString &systemImage, const std::optional<QString> &help = std::nullopt,
               QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const { return isChecked(); }
    bool isHovered() const { return m_hovered; }
    QString systemImage() const { return m_systemImage; }
    // The symbol as drawn: its filled variant while on.
    QString shownSymbol() const;
    // The background fill for a value and appearance, and the outline colour
    // and width for a pointer state.
    static QColor fillColor(bool on, bool dark);
    static QColor outlineColor(bool hovered);
    static double outlineWidth(bool hovered);
    bool isDarkAppearance() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void isOnChangeRequested(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void nextCheckState() override;

private:
    QString m_systemImage;
    bool m_hovered = false;
};

} // namespace quorvel
