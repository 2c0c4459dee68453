/*
 * Draws small symbols with QPainter calls and packs such drawings into icons. paint picks a branch
 * by symbol name, places its points as fractions of a centred square, and hands suits and the
 * question mark to drawCharacter as text. icon wraps paint in a callback for iconFromDrawing,
 * which runs the callback once for each pixmap scale and collects the results. Nothing is cached,
 * so each call draws again, and paint leaves the caller's painter state as it found it.
 */
#include "screen/SymbolGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quorvel::SymbolGlyph {

namespace {

void drawCharacter(QPainter &painter, const QRectF &rect, QChar character)
{
    QFont font = painter.font();
    // The size is cut to a whole pixel, so a height of 16 gives 16.8 and then 16. A tiny or empty
    // rectangle would give 0, which setPixelSize does not accept, hence the floor of 1.
    font.setPixelSize(int(rect.height() * 1.05) > 0 ? int(rect.height() * 1.05) : 1);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, QString(character));
}

} // namespace

void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color)
{
    // Pairs with the restore at the end, which also undoes the font that drawCharacter sets.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = std::min(rect.width(), rect.height());
    // The largest centred square keeps shapes undistorted in an oblong rectangle: for 40 x 20 at
    // the origin, s is 20 and the square starts at x = 10.
    const QRectF r(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    // Strokes grow with the symbol but stay at least one unit wide: a square of 22 gets 2, one of
    // 8 gets 1.
    QPen pen(color, std::max(1.0, s / 11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Maps fractions to the square, with (0, 0) at the top left and (1, 1) at the bottom right.
    const auto at = [&r](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };

    if (symbol == QLatin1String("suit.spade.fill")) {
        drawCharacter(painter, r, QChar(0x2660));
    } else if (symbol == QLatin1String("suit.heart.fill")) {
        drawCharacter(painter, r, QChar(0x2665));
    } else if (symbol == QLatin1String("suit.diamond.fill")) {
        drawCharacter(painter, r, QChar(0x2666));
    } else if (symbol == QLatin1String("suit.club.fill")) {
        drawCharacter(painter, r, QChar(0x2663));
    } else if (symbol == QLatin1String("questionmark")) {
        drawCharacter(painter, r, QLatin1Char('?'));
    } else if (symbol == QLatin1String("minus")) {
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
    } else if (symbol == QLatin1String("rectangle.portrait.on.rectangle.portrait")) {
        painter.drawRoundedRect(QRectF(at(0.32, 0.08), at(0.88, 0.78)), s * 0.08, s * 0.08);
        // The filled sheet must come second, so that it covers the part of the outlined one it
        // overlaps.
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(0.12, 0.22), at(0.68, 0.92)), s * 0.08, s * 0.08);
    } else if (symbol == QLatin1String("lightbulb")) {
        painter.drawEllipse(QRectF(at(0.22, 0.05), at(0.78, 0.62)));
        painter.drawLine(at(0.38, 0.76), at(0.62, 0.76));
        painter.drawLine(at(0.42, 0.9), at(0.58, 0.9));
    } else if (symbol == QLatin1String("square.grid.3x3")) {
        // The last cell starts at 0.08 + 2 * 0.3 = 0.68 and ends at 0.92, which leaves the same
        // 0.08 margin on both sides.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawRect(QRectF(at(0.08 + col * 0.3, 0.08 + row * 0.3), QSizeF(s * 0.24, s * 0.24)));
    } else if (symbol == QLatin1String("person.3")) {
        for (double x : {0.2, 0.8, 0.5}) {
            // The exact comparison holds because x is the literal 0.5 from the list; that middle
            // figure sits higher than the other two.
            const double y = x == 0.5 ? 0.3 : 0.38;
            painter.drawEllipse(at(x, y), s * 0.1, s * 0.1);
            // QPainter counts arc angles in sixteenths of a degree, so this is the upper half of
            // the ellipse.
            painter.drawArc(QRectF(at(x - 0.18, y + 0.18), QSizeF(s * 0.36, s * 0.4)), 0, 180 * 16);
        }
    } else if (symbol == QLatin1String("display")) {
        painter.drawRoundedRect(QRectF(at(0.06, 0.12), at(0.94, 0.7)), s * 0.06, s * 0.06);
        painter.drawLine(at(0.5, 0.7), at(0.5, 0.86));
        painter.drawLine(at(0.3, 0.88), at(0.7, 0.88));
    } else if (symbol == QLatin1String("rectangle.dashed")) {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawRect(QRectF(at(0.08, 0.2), at(0.92, 0.8)));
    } else if (symbol == QLatin1String("doc.text")) {
        painter.drawRoundedRect(QRectF(at(0.18, 0.06), at(0.82, 0.94)), s * 0.06, s * 0.06);
        for (double y : {0.32, 0.5, 0.68})
            painter.drawLine(at(0.32, y), at(0.68, y));
    } else if (symbol == QLatin1String("trash")) {
        painter.drawLine(at(0.14, 0.22), at(0.86, 0.22));
        painter.drawLine(at(0.38, 0.1), at(0.62, 0.1));
        painter.drawPolyline(QPolygonF{at(0.24, 0.22), at(0.3, 0.92), at(0.7, 0.92), at(0.76, 0.22)});
    } else if (symbol == QLatin1String("sidebar.right")) {
        painter.drawRoundedRect(QRectF(at(0.06, 0.14), at(0.94, 0.86)), s * 0.08, s * 0.08);
        painter.drawLine(at(0.64, 0.14), at(0.64, 0.86));
    } else if (symbol == QLatin1String("play.fill")) {
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF{at(0.25, 0.12), at(0.85, 0.5), at(0.25, 0.88)});
    } else if (symbol == QLatin1String("stop.fill")) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(0.18, 0.18), at(0.82, 0.82)), s * 0.08, s * 0.08);
    } else if (symbol == QLatin1String("arrow.clockwise")) {
        // The arc runs anticlockwise from 100 to 390 degrees, leaving a gap between 30 and 100
        // degrees; the two short strokes form the arrowhead at the top.
        painter.drawArc(QRectF(at(0.14, 0.14), at(0.86, 0.86)), 100 * 16, 290 * 16);
        painter.drawLine(at(0.5, 0.14), at(0.66, 0.04));
        painter.drawLine(at(0.5, 0.14), at(0.64, 0.26));
    }
    painter.restore();
}

QIcon icon(const QString &symbol, const QColor &color, int size)
{
    // Capturing by reference works because iconFromDrawing runs the callback before it returns and
    // does not keep it.
    return iconFromDrawing(
        [&](QPainter &painter, const QRectF &rect) { paint(painter, rect, symbol, color); }, size);
}

QIcon iconFromDrawing(const std::function<void(QPainter &, const QRectF &)> &draw, int size)
{
    QIcon result;
    // Size 16 gives pixmaps of 16 and 32 pixels, so high-density screens get a sharp version.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is changed and added to the icon.
            QPainter painter(&pixmap);
            draw(painter, QRectF(0, 0, size * scale, size * scale));
        }
        // Set only after drawing: with a ratio of 2 already in place, the painter would scale its
        // coordinates and the double-sized rectangle would run off the pixmap.
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace quorvel::SymbolGlyph
