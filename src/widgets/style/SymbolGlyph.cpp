/*
 * Draws small line icons by name with QPainter, and wraps such drawings into a QIcon. Shapes are
 * given as fractions of a square fitted into the target rectangle, so one description serves every
 * size. The path from a name to an icon runs through icon(), which hands paint() as a callback to
 * iconFromDrawing(), which renders it at two resolutions. Painter state is saved before the
 * drawing and restored after it, so branches may change pen, brush, font or composition mode
 * freely.
 */
#include "widgets/style/SymbolGlyph.h"

#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPixmap>

#include <algorithm>
#include <tuple>
#include <utility>

namespace quorvel::SymbolGlyph {

namespace {

// Draws one character centred in rect, using the painter's current pen for its colour. How it
// looks depends on the fonts installed, unlike the shapes built from lines.
void drawCharacter(QPainter &painter, const QRectF &rect, QChar character)
{
    QFont font = painter.font();
    // A pixel size must be above zero, so very small rectangles fall back to 1. A height of 20
    // gives 21; a height of 0.9 gives 0.945, which truncates to 0 and becomes 1.
    font.setPixelSize(int(rect.height() * 1.05) > 0 ? int(rect.height() * 1.05) : 1);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.drawText(rect, Qt::AlignCenter, QString(character));
}

} // namespace

// Compares the name with each known symbol in turn and runs the first branch that matches. An
// unknown name draws nothing and leaves the painter as it was.
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The shorter side sets the size, and the square is centred so the symbol is never stretched.
    // A 40 by 20 rectangle gives a square of 20 that starts 10 from the left.
    const double s = std::min(rect.width(), rect.height());
    const QRectF r(rect.center().x() - s / 2, rect.center().y() - s / 2, s, s);
    // The line width follows the size but never drops below 1: a square of 44 gets width 4, and
    // one of 11 or less gets 1. Round caps and joins also matter to the branches that draw single
    // points.
    QPen pen(color, std::max(1.0, s / 11));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Maps fractions of the square to painter coordinates, with (0, 0) at the top left and (1, 1)
    // at the bottom right. Sizes and radii do not go through it and are multiplied by s instead.
    const auto at = [&r](double x, double y) { return QPointF(r.left() + x * r.width(), r.top() + y * r.height()); };
    // The inset of 0.08 leaves room for half the pen, about 0.045 of the side when the width is
    // not at its minimum. The ring takes whatever brush is set when it is called, so the order of
    // setBrush and circle() decides whether it is filled.
    const auto circle = [&] { painter.drawEllipse(QRectF(at(0.08, 0.08), at(0.92, 0.92))); };

    if (symbol == QLatin1String("suit.spade.fill")) {
        // The suits are text characters, not paths, so they take the pen's colour and are scaled
        // through the font size.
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
    } else if (symbol == QLatin1String("plus")) {
        painter.drawLine(at(0.2, 0.5), at(0.8, 0.5));
        painter.drawLine(at(0.5, 0.2), at(0.5, 0.8));
    } else if (symbol == QLatin1String("wand.and.stars")) {
        // A wand from the lower left, three sparkles around its tip.
        QPen wand = pen;
        // Only the stick is thicker. The normal pen is put back before the sparkles, which would
        // otherwise be drawn at 1.4 times the width too.
        wand.setWidthF(pen.widthF() * 1.4);
        painter.setPen(wand);
        painter.drawLine(at(0.12, 0.88), at(0.58, 0.42));
        painter.setPen(pen);
        // The parameter r is an arm length as a fraction and hides the outer square of the same
        // name. The lambda at() still uses the square, because it captured that one.
        const auto sparkle = [&](double x, double y, double r) {
            painter.drawLine(at(x - r, y), at(x + r, y));
            painter.drawLine(at(x, y - r), at(x, y + r));
        };
        sparkle(0.72, 0.22, 0.12);
        sparkle(0.86, 0.56, 0.08);
        sparkle(0.38, 0.14, 0.07);
    } else if (symbol == QLatin1String("square.grid.2x2")) {
        // Cells start at 0.1 and 0.54 and are 0.36 wide, which leaves a gap of 0.08 and ends the
        // grid at 0.9, symmetrical with its start.
        for (int row = 0; row < 2; ++row)
            for (int col = 0; col < 2; ++col)
                painter.drawRoundedRect(QRectF(at(0.1 + col * 0.44, 0.1 + row * 0.44), QSizeF(s * 0.36, s * 0.36)),
                                        s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("doc.on.doc")) {
        // The back sheet shows only where the front one does not cover it.
        painter.drawPolyline(QPolygonF{at(0.34, 0.26), at(0.34, 0.06), at(0.9, 0.06), at(0.9, 0.74), at(0.66, 0.74)});
        painter.drawRoundedRect(QRectF(at(0.1, 0.26), at(0.66, 0.94)), s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("chevron.down.square") || symbol == QLatin1String("chevron.up.square.fill")) {
        // Both names share this branch: the prefix picks the direction of the chevron, and the
        // suffix picks outline or filled.
        const bool up = symbol.startsWith(QLatin1String("chevron.up"));
        const QPolygonF chevron = up ? QPolygonF{at(0.3, 0.6), at(0.5, 0.4), at(0.7, 0.6)}
                                     : QPolygonF{at(0.3, 0.42), at(0.5, 0.62), at(0.7, 0.42)};
        QPainterPath square;
        square.addRoundedRect(QRectF(at(0.08, 0.08), at(0.92, 0.92)), s * 0.16, s * 0.16);
        if (symbol.endsWith(QLatin1String(".fill"))) {
            // The chevron is cut out of the filled square, whatever lies behind.
            QPainterPath stroke;
            stroke.addPolygon(chevron);
            // Built from the pen, the stroker gives the cut-out the same width, caps and joins as
            // a drawn chevron. The open line has to become an area first, as only areas can be
            // subtracted.
            QPainterPathStroker outline(pen);
            // Subtracting leaves a real hole, so the background shows through without its colour
            // having to be known.
            painter.fillPath(square.subtracted(outline.createStroke(stroke)), color);
        } else {
            painter.drawPath(square);
            painter.drawPolyline(chevron);
        }
    } else if (symbol == QLatin1String("rectangle.portrait.on.rectangle.portrait")) {
        // The rear card goes first and only as an outline; the front card is then filled over it
        // and, with an opaque colour, hides the part they share.
        painter.drawRoundedRect(QRectF(at(0.32, 0.08), at(0.88, 0.78)), s * 0.08, s * 0.08);
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(0.12, 0.22), at(0.68, 0.92)), s * 0.08, s * 0.08);
    } else if (symbol == QLatin1String("lightbulb")) {
        painter.drawEllipse(QRectF(at(0.22, 0.05), at(0.78, 0.62)));
        painter.drawLine(at(0.38, 0.76), at(0.62, 0.76));
        painter.drawLine(at(0.42, 0.9), at(0.58, 0.9));
    } else if (symbol == QLatin1String("square.grid.3x3")) {
        // Cells of 0.24 repeat every 0.3, so the last one ends at 0.08 + 0.6 + 0.24 = 0.92,
        // matching the margin at the start.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                painter.drawRect(QRectF(at(0.08 + col * 0.3, 0.08 + row * 0.3), QSizeF(s * 0.24, s * 0.24)));
    } else if (symbol == QLatin1String("person.3")) {
        // The middle figure comes last, so it lies over its neighbours where they touch. It also
        // stands higher, at 0.3 against 0.38.
        for (double x : {0.2, 0.8, 0.5}) {
            // Comparing doubles for equality works here because x is the very literal from the
            // list, not a computed value.
            const double y = x == 0.5 ? 0.3 : 0.38;
            painter.drawEllipse(at(x, y), s * 0.1, s * 0.1);
            // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
            // this is the upper half of the ellipse. Only the top half of the rectangle is used:
            // for an outer figure the shoulders run from 0.56 to 0.76.
            painter.drawArc(QRectF(at(x - 0.18, y + 0.18), QSizeF(s * 0.36, s * 0.4)), 0, 180 * 16);
        }
    } else if (symbol == QLatin1String("display")) {
        painter.drawRoundedRect(QRectF(at(0.06, 0.12), at(0.94, 0.7)), s * 0.06, s * 0.06);
        painter.drawLine(at(0.5, 0.7), at(0.5, 0.86));
        painter.drawLine(at(0.3, 0.88), at(0.7, 0.88));
    } else if (symbol == QLatin1String("rectangle.dashed")) {
        QPen dashed = pen;
        // Dash lengths are measured in pen widths, so the pattern grows with the symbol. A copy is
        // changed, which keeps the cap and join styles of the base pen.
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
        // Starts at 100 degrees and sweeps 290 anticlockwise to 390, which is 30 degrees again.
        // That leaves a gap of 70 degrees at the upper right, where the two strokes of the
        // arrowhead meet at the top of the circle.
        painter.drawArc(QRectF(at(0.14, 0.14), at(0.86, 0.86)), 100 * 16, 290 * 16);
        painter.drawLine(at(0.5, 0.14), at(0.66, 0.04));
        painter.drawLine(at(0.5, 0.14), at(0.64, 0.26));
    } else if (symbol == QLatin1String("chevron.down")) {
        painter.drawPolyline(QPolygonF{at(0.2, 0.36), at(0.5, 0.66), at(0.8, 0.36)});
    } else if (symbol == QLatin1String("chevron.up")) {
        painter.drawPolyline(QPolygonF{at(0.2, 0.64), at(0.5, 0.34), at(0.8, 0.64)});
    } else if (symbol == QLatin1String("slider.horizontal.3")) {
        for (int i = 0; i < 3; ++i) {
            // The tracks lie at 0.22, 0.5 and 0.78. The middle knob sits to the right and the
            // other two to the left.
            const double y = 0.22 + 0.28 * i;
            const double knob = i == 1 ? 0.66 : 0.34;
            painter.drawLine(at(0.08, y), at(0.92, y));
            painter.setBrush(color);
            painter.drawEllipse(at(knob, y), s * 0.08, s * 0.08);
            painter.setBrush(Qt::NoBrush);
        }
    } else if (symbol == QLatin1String("xmark.circle")) {
        circle();
        painter.drawLine(at(0.34, 0.34), at(0.66, 0.66));
        painter.drawLine(at(0.66, 0.34), at(0.34, 0.66));
    } else if (symbol == QLatin1String("plus.circle")) {
        circle();
        painter.drawLine(at(0.3, 0.5), at(0.7, 0.5));
        painter.drawLine(at(0.5, 0.3), at(0.5, 0.7));
    } else if (symbol == QLatin1String("minus.circle")) {
        circle();
        painter.drawLine(at(0.3, 0.5), at(0.7, 0.5));
    } else if (symbol == QLatin1String("play.circle")) {
        // The ring is drawn while the brush is still empty. With the brush set first, it would
        // become a full disc in the same colour and swallow the triangle.
        circle();
        painter.setBrush(color);
        painter.drawPolygon(QPolygonF{at(0.4, 0.3), at(0.7, 0.5), at(0.4, 0.7)});
    } else if (symbol == QLatin1String("stop.circle")) {
        circle();
        painter.setBrush(color);
        painter.drawRect(QRectF(at(0.35, 0.35), at(0.65, 0.65)));
    } else if (symbol == QLatin1String("camera.on.rectangle")) {
        painter.drawRoundedRect(QRectF(at(0.04, 0.3), at(0.96, 0.88)), s * 0.06, s * 0.06);
        painter.drawLine(at(0.34, 0.3), at(0.42, 0.16));
        painter.drawLine(at(0.42, 0.16), at(0.58, 0.16));
        painter.drawLine(at(0.58, 0.16), at(0.66, 0.3));
        // This overload takes a centre and two radii, not a rectangle, so the lens is 0.32 of the
        // side across.
        painter.drawEllipse(at(0.5, 0.59), s * 0.16, s * 0.16);
    } else if (symbol == QLatin1String("camera.viewfinder") || symbol == QLatin1String("camera.viewfinder.fill")) {
        // Each entry is a corner and the signs that lead inwards from it. For the top right,
        // (0.92, 0.08) with dx -1 and dy 1, the arms run left to 0.7 and down to 0.3.
        for (const auto &[x, y, dx, dy] : {std::tuple{0.08, 0.08, 1, 1}, std::tuple{0.92, 0.08, -1, 1},
                                           std::tuple{0.08, 0.92, 1, -1}, std::tuple{0.92, 0.92, -1, -1}}) {
            painter.drawLine(at(x, y), at(x + dx * 0.22, y));
            painter.drawLine(at(x, y), at(x, y + dy * 0.22));
        }
        // The suffix changes the centre circle alone, since the brackets are plain lines and take
        // no brush.
        if (symbol.endsWith(QLatin1String(".fill")))
            painter.setBrush(color);
        painter.drawEllipse(at(0.5, 0.5), s * 0.17, s * 0.17);
    } else if (symbol == QLatin1String("cpu") || symbol == QLatin1String("cpu.fill")) {
        if (symbol.endsWith(QLatin1String(".fill")))
            painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(0.24, 0.24), at(0.76, 0.76)), s * 0.06, s * 0.06);
        // Two pins on each side, reaching from 0.06 to the body's edge at 0.24 and from 0.76 to
        // 0.94. The same p serves as x for the vertical pins and as y for the horizontal ones.
        for (double p : {0.38, 0.62}) {
            painter.drawLine(at(p, 0.06), at(p, 0.24));
            painter.drawLine(at(p, 0.76), at(p, 0.94));
            painter.drawLine(at(0.06, p), at(0.24, p));
            painter.drawLine(at(0.76, p), at(0.94, p));
        }
    } else if (symbol == QLatin1String("person.crop.square")) {
        painter.drawRoundedRect(QRectF(at(0.08, 0.08), at(0.92, 0.92)), s * 0.1, s * 0.1);
        painter.drawEllipse(at(0.5, 0.4), s * 0.14, s * 0.14);
        // The rectangle reaches down to 1.0, beyond the frame, but the half arc ends at its
        // middle, 0.8, and so stays inside the frame's 0.92.
        painter.drawArc(QRectF(at(0.24, 0.6), at(0.76, 1.0)), 0, 180 * 16);
    } else if (symbol == QLatin1String("rectangle.on.rectangle")) {
        painter.drawRoundedRect(QRectF(at(0.3, 0.12), at(0.94, 0.66)), s * 0.06, s * 0.06);
        painter.drawRoundedRect(QRectF(at(0.06, 0.34), at(0.7, 0.88)), s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("doc.text.magnifyingglass")) {
        painter.drawRoundedRect(QRectF(at(0.12, 0.06), at(0.7, 0.9)), s * 0.06, s * 0.06);
        painter.drawLine(at(0.24, 0.28), at(0.56, 0.28));
        painter.drawLine(at(0.24, 0.44), at(0.44, 0.44));
        painter.drawEllipse(at(0.64, 0.64), s * 0.15, s * 0.15);
        // The handle starts where the lens ends on the diagonal: 0.64 plus 0.15 times 0.71 is
        // about 0.75.
        painter.drawLine(at(0.75, 0.75), at(0.92, 0.92));
    } else if (symbol == QLatin1String("folder")) {
        QPainterPath folder;
        folder.moveTo(at(0.06, 0.84));
        folder.lineTo(at(0.06, 0.2));
        folder.lineTo(at(0.38, 0.2));
        folder.lineTo(at(0.46, 0.3));
        folder.lineTo(at(0.94, 0.3));
        folder.lineTo(at(0.94, 0.84));
        // Closing the outline joins the last side to the first, so that corner gets the pen's
        // round join like the others.
        folder.closeSubpath();
        painter.drawPath(folder);
        painter.drawLine(at(0.06, 0.4), at(0.94, 0.4));
    } else if (symbol == QLatin1String("chevron.left")) {
        painter.drawPolyline(QPolygonF({at(0.64, 0.18), at(0.32, 0.5), at(0.64, 0.82)}));
    } else if (symbol == QLatin1String("chevron.right")) {
        painter.drawPolyline(QPolygonF({at(0.36, 0.18), at(0.68, 0.5), at(0.36, 0.82)}));
    } else if (symbol == QLatin1String("backward.end")) {
        painter.drawLine(at(0.2, 0.2), at(0.2, 0.8));
        painter.drawPolygon(QPolygonF({at(0.82, 0.2), at(0.3, 0.5), at(0.82, 0.8)}));
    } else if (symbol == QLatin1String("forward.end")) {
        painter.drawLine(at(0.8, 0.2), at(0.8, 0.8));
        painter.drawPolygon(QPolygonF({at(0.18, 0.2), at(0.7, 0.5), at(0.18, 0.8)}));
    } else if (symbol == QLatin1String("xmark.circle.fill")) {
        painter.setBrush(color);
        // Called after the brush is set, so this ring is a full disc. It must be painted before
        // the composition mode changes, because the cross can only remove what is already there.
        circle();
        painter.setPen(QPen(Qt::white, pen.widthF(), Qt::SolidLine, Qt::RoundCap));
        // DestinationOut erases existing pixels according to the alpha of what is drawn. The pen's
        // white is never seen; its full alpha is what counts, so the cross is cut through
        // completely even when color is translucent.
        painter.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        painter.drawLine(at(0.34, 0.34), at(0.66, 0.66));
        painter.drawLine(at(0.66, 0.34), at(0.34, 0.66));
    } else if (symbol == QLatin1String("pencil") || symbol == QLatin1String("pencil.fill")) {
        QPainterPath pencil;
        // The point of the pencil is at the lower left, and the four other corners form the shaft.
        // The separate line from (0.58, 0.26) to (0.74, 0.42) crosses it near the blunt end.
        pencil.moveTo(at(0.14, 0.86));
        pencil.lineTo(at(0.2, 0.64));
        pencil.lineTo(at(0.68, 0.16));
        pencil.lineTo(at(0.84, 0.32));
        pencil.lineTo(at(0.36, 0.8));
        pencil.closeSubpath();
        if (symbol.endsWith(QLatin1String(".fill")))
            painter.setBrush(color);
        painter.drawPath(pencil);
        painter.drawLine(at(0.58, 0.26), at(0.74, 0.42));
    } else if (symbol == QLatin1String("arrow.uturn.backward")) {
        QPainterPath turn;
        turn.moveTo(at(0.2, 0.38));
        turn.lineTo(at(0.64, 0.38));
        // Starts at 90 degrees, the top of the circle, and a negative sweep runs clockwise round
        // the right side to the bottom. It therefore arrives at y 0.8, where the next line leads
        // back left.
        turn.arcTo(QRectF(at(0.44, 0.38), at(0.86, 0.8)), 90, -180);
        turn.lineTo(at(0.4, 0.8));
        painter.drawPath(turn);
        painter.drawPolyline(QPolygonF({at(0.36, 0.2), at(0.18, 0.38), at(0.36, 0.56)}));
    } else if (symbol == QLatin1String("square.and.arrow.down")) {
        // The tray's upper edge stays open between 0.34 and 0.66, so the arrow drawn next passes
        // through the gap.
        painter.drawPolyline(QPolygonF({at(0.34, 0.4), at(0.14, 0.4), at(0.14, 0.9), at(0.86, 0.9), at(0.86, 0.4),
                                        at(0.66, 0.4)}));
        painter.drawLine(at(0.5, 0.08), at(0.5, 0.64));
        painter.drawPolyline(QPolygonF({at(0.32, 0.46), at(0.5, 0.64), at(0.68, 0.46)}));
    } else if (symbol == QLatin1String("info.circle")) {
        circle();
        painter.drawLine(at(0.5, 0.46), at(0.5, 0.72));
        painter.setBrush(color);
        // The stem needs the pen and so comes before this. Without a pen the dot keeps its radius
        // of 0.06; an outline would add half a line width all round.
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(at(0.5, 0.3), s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("text.viewfinder")) {
        // Corner brackets as in the camera finder, set in a little further, with arms of 0.2: the
        // top right one runs from 0.9 to 0.7.
        for (const auto &[cx, cy, dx, dy] : {std::tuple{0.1, 0.1, 1, 1}, std::tuple{0.9, 0.1, -1, 1},
                                             std::tuple{0.1, 0.9, 1, -1}, std::tuple{0.9, 0.9, -1, -1}}) {
            painter.drawLine(at(cx, cy), at(cx + dx * 0.2, cy));
            painter.drawLine(at(cx, cy), at(cx, cy + dy * 0.2));
        }
        painter.drawLine(at(0.3, 0.38), at(0.7, 0.38));
        painter.drawLine(at(0.3, 0.5), at(0.7, 0.5));
        painter.drawLine(at(0.3, 0.62), at(0.56, 0.62));
    } else if (symbol == QLatin1String("textformat")) {
        // Each letter's font size comes from the height of its own rectangle. With a square of 20
        // these are 16 and 11 high, giving pixel sizes 16 and 11, so the second letter is the
        // smaller one.
        drawCharacter(painter, QRectF(at(0.0, 0.1), at(0.62, 0.9)), QLatin1Char('A'));
        drawCharacter(painter, QRectF(at(0.5, 0.35), at(1.0, 0.9)), QLatin1Char('a'));
    } else if (symbol == QLatin1String("suit.spade")) {
        drawCharacter(painter, r, QChar(0x2664));
    } else if (symbol == QLatin1String("square.dashed")) {
        QPen dashed = pen;
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawRoundedRect(QRectF(at(0.12, 0.12), at(0.88, 0.88)), s * 0.08, s * 0.08);
    } else if (symbol == QLatin1String("number")) {
        painter.drawLine(at(0.38, 0.12), at(0.3, 0.88));
        painter.drawLine(at(0.7, 0.12), at(0.62, 0.88));
        painter.drawLine(at(0.14, 0.36), at(0.88, 0.36));
        painter.drawLine(at(0.12, 0.64), at(0.86, 0.64));
    } else if (symbol == QLatin1String("square.and.pencil")) {
        // The sheet is left open at its upper right, from (0.5, 0.14) round to (0.86, 0.5), to
        // make room for the pencil.
        painter.drawPolyline(QPolygonF{at(0.5, 0.14), at(0.12, 0.14), at(0.12, 0.88), at(0.86, 0.88), at(0.86, 0.5)});
        painter.drawPolygon(QPolygonF{at(0.38, 0.62), at(0.42, 0.48), at(0.78, 0.12), at(0.9, 0.24), at(0.54, 0.6)});
    } else if (symbol == QLatin1String("eye")) {
        QPainterPath eye;
        eye.moveTo(at(0.04, 0.5));
        // A quadratic curve gets only halfway to its control point, so the upper lid peaks at (0.5
        // + 0.06) / 2 = 0.28 and the lower one reaches 0.72.
        eye.quadTo(at(0.5, 0.06), at(0.96, 0.5));
        eye.quadTo(at(0.5, 0.94), at(0.04, 0.5));
        painter.drawPath(eye);
        painter.drawEllipse(at(0.5, 0.5), s * 0.13, s * 0.13);
    } else if (symbol == QLatin1String("hammer")) {
        painter.drawLine(at(0.2, 0.86), at(0.6, 0.46));
        painter.drawPolygon(QPolygonF{at(0.42, 0.3), at(0.62, 0.1), at(0.9, 0.38), at(0.7, 0.58)});
    } else if (symbol == QLatin1String("shippingbox")) {
        painter.drawPolygon(QPolygonF{at(0.5, 0.08), at(0.9, 0.28), at(0.9, 0.74), at(0.5, 0.94), at(0.1, 0.74),
                                      at(0.1, 0.28)});
        // With the vertical line below, this splits the hexagon into a top and two side faces that
        // meet at (0.5, 0.48).
        painter.drawPolyline(QPolygonF{at(0.1, 0.28), at(0.5, 0.48), at(0.9, 0.28)});
        painter.drawLine(at(0.5, 0.48), at(0.5, 0.94));
    } else if (symbol == QLatin1String("externaldrive")) {
        painter.drawRoundedRect(QRectF(at(0.06, 0.3), at(0.94, 0.74)), s * 0.08, s * 0.08);
        painter.drawLine(at(0.06, 0.56), at(0.94, 0.56));
        // A point is drawn as a dot as wide as the pen, and it is round because of the cap style
        // set at the start.
        painter.drawPoint(at(0.78, 0.65));
    } else if (symbol == QLatin1String("square.stack.3d.down.right.fill")) {
        painter.setBrush(color);
        painter.drawRoundedRect(QRectF(at(0.1, 0.1), at(0.62, 0.62)), s * 0.06, s * 0.06);
        painter.setBrush(Qt::NoBrush);
        // Only the right and bottom edges of the sheets behind are drawn, each shifted by a
        // further 0.14.
        painter.drawPolyline(QPolygonF{at(0.74, 0.24), at(0.74, 0.74), at(0.24, 0.74)});
        painter.drawPolyline(QPolygonF{at(0.88, 0.38), at(0.88, 0.88), at(0.38, 0.88)});
    } else if (symbol == QLatin1String("book.pages")) {
        QPainterPath pages;
        pages.moveTo(at(0.5, 0.22));
        // Left and right pages mirror each other about x 0.5, so a change to one control point
        // needs its counterpart changed as well: 0.3 pairs with 0.7, and 0.06 with 0.94.
        pages.quadTo(at(0.3, 0.12), at(0.06, 0.16));
        pages.lineTo(at(0.06, 0.8));
        pages.quadTo(at(0.3, 0.76), at(0.5, 0.86));
        pages.quadTo(at(0.7, 0.76), at(0.94, 0.8));
        pages.lineTo(at(0.94, 0.16));
        pages.quadTo(at(0.7, 0.12), at(0.5, 0.22));
        painter.drawPath(pages);
        painter.drawLine(at(0.5, 0.22), at(0.5, 0.86));
    } else if (symbol == QLatin1String("questionmark.circle")) {
        circle();
        // A rectangle of half the side keeps the character clear of the ring, because the font
        // size follows the rectangle and not the whole symbol.
        drawCharacter(painter, QRectF(at(0.25, 0.25), at(0.75, 0.75)), QLatin1Char('?'));
    } else if (symbol == QLatin1String("arrow.right.circle")) {
        circle();
        painter.drawLine(at(0.28, 0.5), at(0.72, 0.5));
        painter.drawPolyline(QPolygonF{at(0.54, 0.32), at(0.72, 0.5), at(0.54, 0.68)});
    } else if (symbol == QLatin1String("arrow.down.circle")) {
        circle();
        painter.drawLine(at(0.5, 0.28), at(0.5, 0.72));
        painter.drawPolyline(QPolygonF{at(0.32, 0.54), at(0.5, 0.72), at(0.68, 0.54)});
    } else if (symbol == QLatin1String("doc.on.doc")) {
        painter.drawRoundedRect(QRectF(at(0.34, 0.06), at(0.9, 0.7)), s * 0.06, s * 0.06);
        painter.drawRoundedRect(QRectF(at(0.1, 0.3), at(0.66, 0.94)), s * 0.06, s * 0.06);
    } else if (symbol == QLatin1String("checkmark.circle.fill")) {
        QColor fill = color;
        // Scales the colour's own alpha to a quarter for the brush alone. The pen keeps the full
        // colour, so ring and tick stand out against the pale disc.
        fill.setAlphaF(fill.alphaF() * 0.25f);
        painter.setBrush(fill);
        circle();
        painter.drawPolyline(QPolygonF{at(0.3, 0.52), at(0.44, 0.66), at(0.7, 0.36)});
    } else if (symbol == QLatin1String("text.alignleft")) {
        // Pairs of height and right end, all starting at 0.1. Alternating long and short lines
        // give the ragged right edge.
        for (const auto &[y, end] : {std::pair{0.22, 0.9}, std::pair{0.41, 0.62}, std::pair{0.6, 0.9},
                                     std::pair{0.79, 0.52}})
            painter.drawLine(at(0.1, y), at(end, y));
    } else if (symbol == QLatin1String("text.justify.left")) {
        for (double y : {0.22, 0.41, 0.6})
            painter.drawLine(at(0.12, y), at(0.88, y));
        painter.drawLine(at(0.12, 0.79), at(0.56, 0.79));
    } else if (symbol == QLatin1String("safari")) {
        circle();
        painter.drawPolygon(QPolygonF{at(0.68, 0.32), at(0.56, 0.56), at(0.32, 0.68), at(0.44, 0.44)});
    } else if (symbol == QLatin1String("chart.line.uptrend.xyaxis")) {
        painter.drawPolyline(QPolygonF{at(0.12, 0.1), at(0.12, 0.88), at(0.9, 0.88)});
        painter.drawPolyline(QPolygonF{at(0.26, 0.66), at(0.44, 0.44), at(0.6, 0.56), at(0.84, 0.24)});
    } else if (symbol == QLatin1String("rectangle.and.pencil.and.ellipsis")) {
        painter.drawRoundedRect(QRectF(at(0.06, 0.22), at(0.94, 0.78)), s * 0.08, s * 0.08);
        painter.drawPolygon(QPolygonF{at(0.26, 0.64), at(0.26, 0.56), at(0.52, 0.36), at(0.6, 0.44), at(0.34, 0.64)});
        painter.drawPoint(at(0.74, 0.62));
    } else if (symbol == QLatin1String("arrow.2.squarepath")) {
        // The two arrows are half turns of each other about the centre: each point (x, y) of one
        // has its partner at (1 - x, 1 - y) in the other.
        painter.drawPolyline(QPolygonF{at(0.18, 0.46), at(0.18, 0.26), at(0.76, 0.26)});
        painter.drawPolyline(QPolygonF{at(0.62, 0.12), at(0.76, 0.26), at(0.62, 0.4)});
        painter.drawPolyline(QPolygonF{at(0.82, 0.54), at(0.82, 0.74), at(0.24, 0.74)});
        painter.drawPolyline(QPolygonF{at(0.38, 0.6), at(0.24, 0.74), at(0.38, 0.88)});
    } else if (symbol == QLatin1String("square.stack.3d.down.right")) {
        painter.drawRoundedRect(QRectF(at(0.1, 0.1), at(0.62, 0.62)), s * 0.06, s * 0.06);
        painter.drawPolyline(QPolygonF{at(0.74, 0.24), at(0.74, 0.74), at(0.24, 0.74)});
        painter.drawPolyline(QPolygonF{at(0.88, 0.38), at(0.88, 0.88), at(0.38, 0.88)});
    }
    // Undoes every state change a branch made, including the composition mode and the font, so
    // calls can follow one another on the same painter.
    painter.restore();
}

QIcon icon(const QString &symbol, const QColor &color, int size)
{
    // The lambda holds references to symbol and color. That works because iconFromDrawing() calls
    // it before returning and does not keep it.
    return iconFromDrawing(
        [&](QPainter &painter, const QRectF &rect) { paint(painter, rect, symbol, color); }, size);
}

QIcon iconFromDrawing(const std::function<void(QPainter &, const QRectF &)> &draw, int size)
{
    QIcon result;
    // One pixmap for ordinary screens and one for high-density ones. A size of 16 gives 16 and 32
    // pixels, from which QIcon chooses when it paints.
    for (int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        // A new pixmap has undefined content, so it must be cleared before anything is drawn on
        // it.
        pixmap.fill(Qt::transparent);
        {
            // The inner block ends the painter before the pixmap is altered and handed to the
            // icon; a pixmap should not be changed or copied while a painter is active on it.
            QPainter painter(&pixmap);
            draw(painter, QRectF(0, 0, size * scale, size * scale));
        }
        // Set only after drawing. Had it been set before, the painter would count in logical
        // units, and the rectangle of size times scale would be twice too large on the second
        // pass. Afterwards it tells Qt that the 32 pixels stand for 16 logical ones.
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}

} // namespace quorvel::SymbolGlyph
