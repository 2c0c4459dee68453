#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace quorvel::SymbolIcon {

// The icon for a symbol name ("questionmark.circle", "arrow.clockwise", …): the
// desktop theme's matching icon when the theme has one, else the bundled drawing
// in the application palette's secondary text colour.
QIcon icon(const QString &symbol);

// The bundled drawing only, for places that must look the same everywhere.
QIcon bundled(const QString &symbol);

// The bundled drawing in one colour, for icons on coloured buttons.
QIcon tinted(const QString &symbol, const QColor &color, int size = 16);

} // namespace quorvel::SymbolIcon
