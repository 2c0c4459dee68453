/*
 * Checks rectangles for finite numbers and converts them to and from a nested JSON array, origin
 * first and size second.
 */
#include "recognition/types/Rect.h"

#include <cmath>

namespace quorvel {

bool Rect::isFinite() const
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(width) && std::isfinite(height);
}

Json::Value Rect::toJson() const
{
    return Json::Value::array({
        Json::Value::array({Json::number(x), Json::number(y)}),
        Json::Value::array({Json::number(width), Json::number(height)}),
    });
}

Rect Rect::fromJson(const Json::Value &value)
{
    // Reads one pair of numbers. Elements past the second are ignored, so [0.1, 0.2, 9] reads as
    // 0.1 and 0.2. Errors inside a pair gain its index, while a missing pair throws before the try
    // and gains none.
    auto pair = [&](std::size_t index) -> std::pair<double, double> {
        if (index >= value.size())
            throw JsonError("a rectangle needs an origin and a size");
        const Json::Value &part = value[index];
        try {
            Json::expectArray(part);
            if (part.size() < 2)
                throw JsonError("expected an array of two numbers");
            return {Json::readDouble(part[0]), Json::readDouble(part[1])};
        } catch (JsonError &error) {
            error.prependIndex(index);
            throw;
        }
    };
    Json::expectArray(value);
    const auto [x, y] = pair(0);
    const auto [width, height] = pair(1);
    return Rect{x, y, width, height};
}

} // namespace quorvel
