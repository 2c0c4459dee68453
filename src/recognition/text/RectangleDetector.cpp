/*
 * Finds upright or tilted rectangles by tracing edges and keeping the outlines that simplify to
 * four nearly square corners. Each contour passes tests of perimeter, shape, angles, proportions,
 * size and fill, with the cheap perimeter test first. The survivors are sorted by confidence, and
 * overlapping ones are dropped in favour of those already kept. Work is done in pixels; the boxes
 * are normalised to the image at the very end.
 */
#include "recognition/text/RectangleDetector.h"

#include "recognition/text/TextImagePreprocessor.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

constexpr double pi = 3.14159265358979323846;

// The largest departure of a corner from 90°: corners of 80°, 100°, 80° and 100° give 10. The quad
// must have four points. Coincident neighbours have no angle and count as 90, the worst possible.
double cornerDeviationDegrees(const std::vector<cv::Point> &quad)
{
    double worst = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const cv::Point2d a = quad[(i + 3) % 4], b = quad[i], c = quad[(i + 1) % 4];
        const cv::Point2d u = a - b, v = c - b;
        const double lengths = std::hypot(u.x, u.y) * std::hypot(v.x, v.y);
        if (lengths <= 0)
            return 90;
        // Rounding can push the cosine just past ±1, where acos gives NaN; the clamp prevents
        // that.
        const double angle = std::acos(std::clamp(u.dot(v) / lengths, -1.0, 1.0)) * 180 / pi;
        worst = std::max(worst, std::abs(angle - 90));
    }
    return worst;
}

double intersectionOverUnion(const cv::Rect2d &a, const cv::Rect2d &b)
{
    const double overlap = (a & b).area();
    const double all = a.area() + b.area() - overlap;
    // Two boxes without area have no union to divide by and count as not overlapping.
    return all > 0 ? overlap / all : 0;
}

} // namespace

std::vector<RectangleDetector::Observation> RectangleDetector::detect(const QImage &image, const Settings &settings)
{
    std::vector<Observation> result;
    // A limit of zero or less has to be turned away here, because the loop that keeps candidates
    // stops on equality with the limit and would never meet it.
    if (image.isNull() || image.width() < 3 || image.height() < 3 || settings.maximumObservations <= 0)
        return result;
    const cv::Mat grey = TextImagePreprocessor::toGrey(image);

    // Edges of any contrast, closed over one-pixel breaks, give outlines for
    // light cards on dark felt and dark frames on light ones alike.
    cv::Mat blurred, edges;
    cv::GaussianBlur(grey, blurred, cv::Size(3, 3), 0);
    // Gradients above 90 start an edge, and those from 30 up continue one they are connected to,
    // so faint stretches of an outline survive while isolated faint noise does not.
    cv::Canny(blurred, edges, 30, 90);
    cv::dilate(edges, edges, cv::Mat(), cv::Point(-1, -1), 1);

    std::vector<std::vector<cv::Point>> contours;
    // RETR_LIST returns contours at every depth, so a rectangle drawn inside another is found as
    // well.
    cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);

    const double imageShortSide = std::min(grey.cols, grey.rows);
    struct Candidate {
        cv::Rect2d bounds;
        float confidence;
    };
    std::vector<Candidate> candidates;
    for (const auto &contour : contours) {
        const double perimeter = cv::arcLength(contour, true);
        // A rectangle whose sides both reach the minimum has at least four times that as
        // perimeter. With minimumSize 0.2 and a short image side of 100 px, contours under 80 px
        // are skipped before the costlier steps.
        if (perimeter < 4 * settings.minimumSize * imageShortSide)
            continue;
        std::vector<cv::Point> quad;
        // The tolerance grows with the outline: a perimeter of 400 px allows 12 px of deviation,
        // which lets rounded corners shrink to single points.
        cv::approxPolyDP(contour, quad, 0.03 * perimeter, true);
        if (quad.size() != 4 || !cv::isContourConvex(quad))
            continue;
        if (cornerDeviationDegrees(quad) > settings.quadratureTolerance)
            continue;
        // The fitted rectangle turns with the quad, so a tilted card is measured along its own
        // sides. Which side is called width depends on the angle, hence the min and max.
        const cv::RotatedRect fitted = cv::minAreaRect(quad);
        const double shortSide = std::min(fitted.size.width, fitted.size.height);
        const double longSide = std::max(fitted.size.width, fitted.size.height);
        if (longSide <= 0 || shortSide / longSide < settings.minimumAspectRatio)
            continue;
        if (shortSide < settings.minimumSize * imageShortSide)
            continue;
        // The share of the fitted rectangle that the contour encloses serves as confidence: 4500
        // px² in 100×50 gives 0.9. The rectangle is fitted to the simplified quad, so the contour
        // may reach outside it and the ratio may pass 1 before the clamp.
        const double fill = std::abs(cv::contourArea(contour)) / (fitted.size.width * fitted.size.height);
        const float confidence = float(std::clamp(fill, 0.0, 1.0));
        if (confidence < settings.minimumConfidence)
            continue;
        // The box is upright, so for a tilted rectangle it is larger than the rectangle itself.
        candidates.push_back({cv::Rect2d(cv::boundingRect(quad)), confidence});
    }

    // One drawn outline yields an inner and an outer contour; keep the better one.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        if (a.confidence != b.confidence)
            return a.confidence > b.confidence;
        // At equal confidence the larger box comes first, so the outer contour wins over the inner
        // one.
        return a.bounds.area() > b.bounds.area();
    });
    std::vector<Candidate> kept;
    for (const Candidate &candidate : candidates) {
        // Candidates come best first, so one is compared just with boxes at least as confident. A
        // 94×44 box inside a 100×50 one gives 4136 / 5000 ≈ 0.83 and is dropped, while a much
        // smaller nested rectangle stays.
        const bool duplicate = std::any_of(kept.begin(), kept.end(), [&](const Candidate &other) {
            return intersectionOverUnion(candidate.bounds, other.bounds) > 0.7;
        });
        if (!duplicate)
            kept.push_back(candidate);
        if (int(kept.size()) == settings.maximumObservations)
            break;
    }

    result.reserve(kept.size());
    for (const Candidate &candidate : kept) {
        const Rect box{candidate.bounds.x / grey.cols, candidate.bounds.y / grey.rows,
                       candidate.bounds.width / grey.cols, candidate.bounds.height / grey.rows};
        result.push_back(Observation{box, candidate.confidence});
    }
    return result;
}

} // namespace quorvel
