/*
 * Supplies the icons of the account views, from the desktop's icon theme where it has them and
 * otherwise painted in code. Each icon function passes a theme name and a paint routine to
 * themedOr, which has drawn run the routine only when the theme lacks that name.
 */
#include "account/views/AccountIcons.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

#include <functional>

namespace quorvel::AccountIcons {

namespace {

// Side of the square canvas in pixels. The coordinates below are fixed to it: a circle at 4 with a
// width of 56 leaves a margin of 4 on both sides.
constexpr int kSize = 64;

QIcon drawn(const std::function<void(QPainter &, const QColor &)> &draw)
{
    QIcon icon;
    // Paints the shape once per state, so the disabled icon uses the palette's own disabled text
    // colour instead of one QIcon derives from the normal pixmap.
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Disabled}) {
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        draw(painter, QApplication::palette().color(group, QPalette::WindowText));
        painter.end();
        icon.addPixmap(pixmap, group == QPalette::Active ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

QIcon themedOr(const char *name, const std::function<void(QPainter &, const QColor &)> &draw)
{
    const QIcon themed = QIcon::fromTheme(QString::fromLatin1(name));
    return themed.isNull() ? drawn(draw) : themed;
}

} // namespace

QIcon close()
{
    return themedOr("window-close", [](QPainter &p, const QColor &ink) {
        QColor disc = ink;
        disc.setAlphaF(0.45);
        p.setPen(Qt::NoPen);
        p.setBrush(disc);
        p.drawEllipse(QRectF(4, 4, 56, 56));
        // The cross is white in both states; only the disc follows the ink.
        QPen cross(Qt::white, 6, Qt::SolidLine, Qt::RoundCap);
        p.setPen(cross);
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    });
}

QIcon person()
{
    return themedOr("avatar-default", [](QPainter &p, const QColor &ink) {
        p.setPen(QPen(ink, 4));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(4, 4, 56, 56));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QRectF(22, 14, 20, 20));
        QPainterPath shoulders;
        shoulders.moveTo(14, 52);
        shoulders.cubicTo(16, 38, 48, 38, 50, 52);
        // Closes the shape from right to left. Its lowest point is y = 57.25, just inside the
        // ring, whose inner edge is at 58.
        shoulders.cubicTo(42, 59, 22, 59, 14, 52);
        p.drawPath(shoulders);
    });
}

QIcon logout()
{
    return themedOr("system-log-out", [](QPainter &p, const QColor &ink) {
        QPen pen(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        QPainterPath door;
        door.moveTo(34, 12);
        door.lineTo(14, 12);
        door.lineTo(14, 52);
        door.lineTo(34, 52);
        // The outline stays open on the right, where the arrow leaves; a brush would fill it as if
        // it were closed.
        p.drawPath(door);
        p.drawLine(QPointF(26, 32), QPointF(56, 32));
        p.drawLine(QPointF(46, 22), QPointF(56, 32));
        p.drawLine(QPointF(46, 42), QPointF(56, 32));
    });
}

} // namespace quorvel::AccountIcons
