/*
 * Scales a picture to an area with one factor for both sides, then centres it there.
 */
#include "annotator/CanvasFit.h"

#include <algorithm>

namespace quorvel::CanvasFit {

QSizeF fittedImageSize(QSize pixels, QSizeF available)
{
    const double w = pixels.width();
    const double h = pixels.height();
    const double sx = w > 1 ? available.width() / w : available.width();
    const double sy = h > 1 ? available.height() / h : available.height();
    // A 200 by 100 picture in a 400 by 400 area has ratios 2 and 4; 2 wins and gives 400 by 200.
    const double s = std::min(sx, sy);
    return QSizeF(w * s, h * s);
}

QRectF imageFrame(QSize pixels, QSizeF available)
{
    const QSizeF size = fittedImageSize(pixels, available);
    // Half the spare length goes before the picture on each axis: that example starts at (0, 100).
    return QRectF((available.width() - size.width()) / 2, (available.height() - size.height()) / 2, size.width(),
                  size.height());
}

} // namespace quorvel::CanvasFit
