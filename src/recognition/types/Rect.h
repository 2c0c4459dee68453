#pragma once

#include "common/Json.h"

#include <QRectF>

namespace quorvel {

// A rectangle normalised to the image it belongs to (0…1, top-left origin, y down).
// Equality is exact: two rectangles are equal only when all four numbers are.
// Nothing here clamps; values may reach past 0 or 1.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    double minX() const { return x; }
    double minY() const { return y; }
    double maxX() const { return x + width; }
    double maxY() const { return y + height; }
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
    bool isFinite() const;

    QRectF toQRectF() const { return QRectF(x, y, width, height); }
    static Rect fromQRectF(const QRectF &r) { return Rect{r.x(), r.y(), r.width(), r.height()}; }

    // [[x, y], [width, height]]
    Json::Value toJson() const;
    static Rect fromJson(const Json::Value &value);

    friend bool operator==(const Rect &, const Rect &) = default;
};

} // namespace quorvel
