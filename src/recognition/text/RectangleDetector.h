#pragma once

#include "recognition/types/Rect.h"

#include <QImage>

#include <vector>

namespace quorvel {

// Finds card-like rectangles: closed outlines that simplify to a convex
// quadrilateral whose corners are near right angles.
class RectangleDetector {
public:
    struct Settings {
        int maximumObservations = 5;
        // How well the outline fills its rectangle, 0…1.
        float minimumConfidence = 0.5f;
        // Short side over long side.
        float minimumAspectRatio = 0.58f;
        // Largest allowed departure of a corner from 90°, in degrees.
        float quadratureTolerance = 20;
        // Short side as a fraction of the image's short side.
        float minimumSize = 0.1f;
    };

    struct Observation {
        Rect box; // normalised, top-left origin
        float confidence = 0;
    };

    // The best observations (highest confidence first, larger first on ties),
    // at most maximumObservations, in that order.
    static std::vector<Observation> detect(const QImage &image, const Settings &settings);
    static std::vector<Observation> detect(const QImage &image) { return detect(image, Settings{}); }
};

} // namespace quorvel
