#pragma once

#include <QRectF>
#include <QSize>
#include <QSizeF>

namespace quorvel::CanvasFit {

// The size a picture of `pixels` is drawn at in an area of `available` points:
// scaled by the smaller of the two axis ratios, so it keeps its aspect ratio and
// reaches the area's edge on one axis; small pictures are enlarged too. A side
// of 0 or 1 pixel is not divided by (its ratio is the available length itself).
QSizeF fittedImageSize(QSize pixels, QSizeF available);

// Where that picture lies in the area: the fitted size centred on the area's centre.
QRectF imageFrame(QSize pixels, QSizeF available);

} // namespace quorvel::CanvasFit
