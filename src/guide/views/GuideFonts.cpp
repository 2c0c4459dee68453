/*
 * Derives the guide's fonts from the current application font, asked for anew on each call.
 */
#include "guide/views/GuideFonts.h"

#include <QApplication>
#include <QFontDatabase>

namespace quorvel::GuideFonts {

namespace {

double basePointSize()
{
    const QFont font = QApplication::font();
    // pointSizeF() is -1 for a font sized in pixels, hence the fallback of 10. A base of 12 gives
    // a footnote size of 10.2.
    return font.pointSizeF() > 0 ? font.pointSizeF() : 10.0;
}

} // namespace

QFont body() { return QApplication::font(); }

QFont callout()
{
    QFont font = QApplication::font();
    font.setPointSizeF(basePointSize() * 0.94);
    return font;
}

QFont footnoteMonospaced()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(basePointSize() * 0.85);
    return font;
}

} // namespace quorvel::GuideFonts
