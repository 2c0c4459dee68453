#pragma once

#include <QFont>

namespace quorvel {

// The account screens' fonts: the widget's own font scaled, at a weight.
inline QFont scaledFont(const QFont &base, double factor, QFont::Weight weight)
{
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * factor);
    font.setWeight(weight);
    return font;
}

} // namespace quorvel
