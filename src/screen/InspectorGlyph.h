#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>
#include <QString>

class QPainter;

namespace quorvel::InspectorGlyph {

// The inspector panels' symbols ("chevron.down", "slider.horizontal.3",
// "xmark.circle", "plus.circle", "cpu", …) drawn as simple line drawings, like
// the section cards' SymbolGlyph, which draws every name this one does not know.
void paint(QPainter &painter, const QRectF &rect, const QString &symbol, const QColor &color);

QIcon icon(const QString &symbol, const QColor &color, int size = 16);

} // namespace quorvel::InspectorGlyph
