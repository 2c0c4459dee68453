#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

#include <functional>

class QPainter;

namespace quorvel::SymbolGlyph {

// Draws a named symbol ("lightbulb", "suit.heart.fill", "chevron.down", "cpu", …)
// into `rect` in one colour. Suits are the ♠ ♥ ♦ ♣ characters; the other symbols are
// simple line drawings, so every machine shows the same shapes whatever its icon
// theme. An unknown name draws nothing.
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color);

// The same drawing as an icon.
QIcon icon(const QString &symbol, const QColor &color, int size = 16);

// An icon of `size` points drawn by `draw` into the square it is given, at 1× and 2×.
QIcon iconFromDrawing(const std::function<void(QPainter &, const QRectF &)> &draw, int size);

} // namespace quorvel::SymbolGlyph
