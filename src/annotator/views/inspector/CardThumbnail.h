#pragma once

#include <QColor>
#include <QImage>
#include <QWidget>

#include <optional>

namespace quorvel {

// A card's (or the pot's) picture as a square: stretched to side × side,
// rounded corners, outlined in the layer's accent colour at half strength; a
// gray square with "—" when there is no picture.
class CardThumbnail : public QWidget {
    Q_OBJECT
public:
    CardThumbnail(QColor accent, QWidget *parent = nullptr);

    void setPicture(std::optional<QImage> picture);
    bool hasPicture() const { return m_picture.has_value(); }
    void setSide(int side);
    int side() const { return m_side; }

    QSize sizeHint() const override { return QSize(m_side, m_side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_accent;
    std::optional<QImage> m_picture;
    int m_side = 64;
};

} // namespace quorvel
