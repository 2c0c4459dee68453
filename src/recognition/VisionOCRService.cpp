/*
 * Reads text and rectangles from images and does the pixel geometry around them. The readers hand
 * their work to the shared vision pool through performVision, wait for it, and then tidy the
 * result on the calling thread. Failures are not passed on as errors: they come back as an absent
 * or empty result. The service object itself only holds fixed settings, while the helpers are
 * static and share no state of their own beyond the pool.
 */
#include "recognition/VisionOCRService.h"

#include "recognition/RectangleDetector.h"
#include "recognition/TextRecognizer.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {

// All text observations of an image, read on the pool; absent on failure.
std::optional<std::vector<TextObservation>> readText(const QImage &image)
{
    std::vector<TextObservation> observations;
    // Capturing by reference works because performVision returns only after the work has finished,
    // so the image and the vector outlive it.
    const Expected<void> done = VisionOCRService::performVision([&](VisionWorkerContext &context) -> Expected<void> {
        Expected<tesseract::TessBaseAPI *> api = context.textRecognizer();
        if (!api)
            return makeError(api.error());
        observations = TextRecognizer::read(**api, image);
        return {};
    });
    // A failed reading stays distinct from a successful one that found no text, which returns an
    // empty vector.
    if (!done)
        return std::nullopt;
    return observations;
}

// Rounds a pixel edge outward, but treats values within floating-point noise of
// a whole number as that number (0.3 × 100 is 30.000000000000004, not 31 pixels).
double floorEdge(double value)
{
    const double nearest = std::round(value);
    return std::abs(value - nearest) < 1e-9 ? nearest : std::floor(value);
}

// The counterpart for right and bottom edges: 40.2 becomes 41, while 40.0000000000001 stays 40.
double ceilEdge(double value)
{
    const double nearest = std::round(value);
    return std::abs(value - nearest) < 1e-9 ? nearest : std::ceil(value);
}

} // namespace

// Inside the initialisers, config names the parameter, which is moved into the member of the same
// name. The members are const, so these values cannot change afterwards.
VisionOCRService::VisionOCRService(OCRROIConfig config, OCREngineModels models, OCRThresholds thresholds)
    : config(std::move(config))
    , playerAreasDetector(std::move(models.playerDetector))
    , boardCardsDetector(std::move(models.boardDetector))
    , cardClassifier(std::move(models.classifier))
    , iouThreshold(thresholds.iouThreshold)
    , centerMaxDist(thresholds.centerMaxDist)
    , detMinConfPlayer(thresholds.detMinConfPlayer)
    , detMinConfBoard(thresholds.detMinConfBoard)
    , detMinConfPot(thresholds.detMinConfPot)
    , textZoneDetMinConf(thresholds.textZoneDetMinConf)
    , clsMinConf(thresholds.clsMinConf)
    , clsBackMinConf(thresholds.clsBackMinConf)
{
}

Expected<void> VisionOCRService::performVision(VisionQueue::WorkItem work)
{
    return VisionQueue::shared().perform(std::move(work));
}

// Trimming touches only the ends of the joined line. An empty reading in the middle still adds its
// separator: "12", "" and "bb" give "12" and "bb" with two spaces between.
QString VisionOCRService::joinReadings(const std::vector<QString> &readings)
{
    QStringList parts;
    parts.reserve(qsizetype(readings.size()));
    for (const QString &reading : readings)
        parts << reading;
    return parts.join(QLatin1Char(' ')).trimmed();
}

// Spaces and letters are dropped along with other signs, so "Pot: 1,250 bb" becomes "1,250".
// Separators are kept as they are, not interpreted.
QString VisionOCRService::keepDigits(const QString &text)
{
    static const QString allowed = QStringLiteral("0123456789.,");
    QString kept;
    for (const QChar c : text) {
        if (allowed.contains(c))
            kept.append(c);
    }
    return kept;
}

std::optional<QString> VisionOCRService::recognizeString(const QImage &image, bool digitsOnly)
{
    if (image.isNull())
        return std::nullopt;
    const std::optional<std::vector<TextObservation>> observations = readText(image);
    if (!observations || observations->empty())
        return std::nullopt;
    std::vector<QString> readings;
    readings.reserve(observations->size());
    for (const TextObservation &observation : *observations)
        readings.push_back(observation.text);
    const QString text = joinReadings(readings);
    if (text.isEmpty())
        return std::nullopt;
    if (!digitsOnly)
        return text;
    QString digits = keepDigits(text);
    // Text without a single kept character, such as "Fold", counts as no reading.
    if (digits.isEmpty())
        return std::nullopt;
    return digits;
}

std::vector<OCRToken> VisionOCRService::recognizeTokens(const QImage &image)
{
    std::vector<OCRToken> tokens;
    if (image.isNull())
        return tokens;
    const std::optional<std::vector<TextObservation>> observations = readText(image);
    if (!observations)
        return tokens;
    for (const TextObservation &observation : *observations) {
        const QString text = observation.text.trimmed();
        if (text.isEmpty())
            continue;
        // The recogniser already reports top-left boxes; no conversion here.
        tokens.push_back(OCRToken{text, observation.box, observation.confidence});
    }
    return tokens;
}

std::vector<Rect> VisionOCRService::detectRectangles(const QImage &image)
{
    std::vector<Rect> rects;
    if (image.isNull())
        return rects;
    std::vector<RectangleDetector::Observation> observations;
    const Expected<void> done = performVision([&](VisionWorkerContext &) -> Expected<void> {
        observations = RectangleDetector::detect(image);
        return {};
    });
    if (!done)
        return rects;
    for (const RectangleDetector::Observation &observation : observations)
        rects.push_back(observation.box);
    // Sorting comes before the cut, so the five leftmost rectangles are the ones kept. The stable
    // sort leaves boxes with equal left edges in the detector's order.
    std::stable_sort(rects.begin(), rects.end(), [](const Rect &a, const Rect &b) { return a.minX() < b.minX(); });
    if (rects.size() > 5)
        rects.resize(5);
    return rects;
}

// Works in floating-point pixels until the final copy. On an image 100 pixels wide, x 0.3 with
// width 0.255 spans 30 to 55.5, which widens to 30 to 56 and gives a crop of 26 pixels.
std::optional<QImage> VisionOCRService::cropNormalized(const QImage &image, const Rect &rect)
{
    if (image.isNull() || !rect.isFinite())
        return std::nullopt;
    const double width = image.width();
    const double height = image.height();
    // A negative size spans the other way, as for any rectangle.
    double left = rect.x * width, right = (rect.x + rect.width) * width;
    double top = rect.y * height, bottom = (rect.y + rect.height) * height;
    // Finite input can still overflow in the sums and products above, so the computed edges are
    // tested as well.
    if (!std::isfinite(left) || !std::isfinite(right) || !std::isfinite(top) || !std::isfinite(bottom))
        return std::nullopt;
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
    // Must precede the rounding: an empty span at 30.5 would otherwise widen to 30 to 31 and yield
    // a one-pixel crop.
    if (right - left <= 0 || bottom - top <= 0)
        return std::nullopt;
    // Outward to whole pixels, then clipped to the image; clipping happens in
    // floating point so that huge values never reach integer maths.
    left = std::max(floorEdge(left), 0.0);
    top = std::max(floorEdge(top), 0.0);
    right = std::min(ceilEdge(right), width);
    bottom = std::min(ceilEdge(bottom), height);
    // A rectangle wholly outside ends up reversed by the clipping: 120 to 140 on a width of 100
    // becomes 120 to 100.
    if (right <= left || bottom <= top)
        return std::nullopt;
    return image.copy(int(left), int(top), int(right - left), int(bottom - top));
}

// The upper edge in y-up form becomes the top in y-down form: y 0.1 with height 0.3 has its upper
// edge at 0.4, so the new y is 0.6.
Rect VisionOCRService::convertVisionBox(const Rect &bottomLeftBox)
{
    return Rect{bottomLeftBox.minX(), 1 - bottomLeftBox.maxY(), bottomLeftBox.width, bottomLeftBox.height};
}

} // namespace quorvel
