#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel::SymbolGlyph {

// Draws a named symbol ("lightbulb", "suit.heart.fill", "doc.text", …) into
// `rect` in one colour. Suits are the ♠ ♥ ♦ ♣ characters; the other symbols are
// simple line drawings, so every machine shows the same shapes whatever its icon
// theme. An unknown name draws nothing.
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color);

// The same drawing as an icon.
QIcon icon(const QString &symbol, const QColor &color, int size = 16);

} // namespace quorvel::SymbolGlyph
