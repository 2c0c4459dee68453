/*
 * Finds boxes in an image by running a detection network and turning its raw outputs into labelled
 * rectangles ordered from left to right. create() loads the network, and the constructor notes
 * which optional outputs it offers. detect() requests exactly those and hands them to decode(),
 * which holds all the filtering and geometry and can run without a model.
 */
#include "recognition/cards/OnnxCardDetector.h"

#include "recognition/models/ModelDescription.h"
#include "recognition/models/OnnxImageNet.h"

#include <algorithm>
#include <cmath>

namespace quorvel {

namespace {
// These names must match the output names inside the model file, since outputs are requested and
// looked up by them.
const QString kCoordinates = QStringLiteral("coordinates");
const QString kConfidence = QStringLiteral("confidence");
const QString kObjectness = QStringLiteral("objectness");

// A view without a copy; it must not outlive the matrix it points into.
std::span<const float> floats(const cv::Mat &row)
{
    return {row.ptr<float>(), row.total()};
}
} // namespace

// Coordinates are always requested, while the two score outputs are added only if the model has
// them, so that detect() does not ask for an output that does not exist.
OnnxCardDetector::OnnxCardDetector(std::unique_ptr<OnnxImageNet> net, float minConfidence)
    : m_net(std::move(net)), m_minConfidence(minConfidence)
{
    m_outputs = {kCoordinates};
    if (m_net->hasOutput(kConfidence))
        m_outputs.append(kConfidence);
    if (m_net->hasOutput(kObjectness))
        m_outputs.append(kObjectness);
}

OnnxCardDetector::~OnnxCardDetector() = default;

Expected<std::unique_ptr<OnnxCardDetector>> OnnxCardDetector::create(const QString &path,
                                                                         float minConfidence)
{
    Expected<std::unique_ptr<OnnxImageNet>> net = OnnxImageNet::load(path, {kCoordinates});
    if (!net)
        return makeError(net.error());
    return std::unique_ptr<OnnxCardDetector>(new OnnxCardDetector(std::move(*net), minConfidence));
}

const QStringList &OnnxCardDetector::labels() const
{
    return m_net->labels();
}

std::vector<DetectedRect> OnnxCardDetector::detect(const QImage &image) const
{
    const auto outputs = m_net->run(image, OnnxImageNet::Resize::scaleFill, m_outputs);
    if (!outputs)
        return {};
    const auto coordinates = outputs->find(kCoordinates);
    const auto confidence = outputs->find(kConfidence);
    const auto objectness = outputs->find(kObjectness);
    // A missing confidence output becomes an empty span, which decode() reads as a model without
    // classes. Missing objectness stays distinct from an empty list, whose size would not match
    // the boxes.
    return decode(floats(coordinates->second),
                  confidence != outputs->end() ? floats(confidence->second) : std::span<const float>(),
                  objectness != outputs->end() ? std::optional(floats(objectness->second)) : std::nullopt,
                  m_net->labels(), m_minConfidence);
}

std::vector<DetectedRect> OnnxCardDetector::decode(std::span<const float> coordinates,
                                                     std::span<const float> confidence,
                                                     std::optional<std::span<const float>> objectness,
                                                     const QStringList &labels, float minConfidence)
{
    if (coordinates.size() % 4 != 0)
        return {};
    const size_t count = coordinates.size() / 4;
    // This check has to come before the remainder and the division below, which would otherwise
    // divide by zero.
    if (count == 0)
        return {};
    if (confidence.size() % count != 0)
        return {};
    // The class count follows from the sizes: 160 scores for 20 boxes mean 8 classes, and an empty
    // confidence list means 0.
    const size_t classes = confidence.size() / count;
    if (objectness && objectness->size() != count)
        return {};

    std::vector<DetectedRect> kept;
    for (size_t i = 0; i < count; ++i) {
        DetectedRect detection;
        if (classes > 0) {
            // Scores are stored box after box, so with 8 classes box 2 owns the scores 16 to 23.
            const std::span<const float> scores = confidence.subspan(i * classes, classes);
            std::optional<size_t> best;
            for (size_t c = 0; c < classes; ++c) {
                if (std::isnan(scores[c]))
                    continue;
                if (!best || scores[c] > scores[*best])
                    best = c;
            }
            if (!best)
                continue; // every score NaN: a confidence that does not compare
            detection.confidence = scores[*best];
            detection.label = ModelDescription::className(labels, qsizetype(*best));
        } else {
            // Objectness is used only on this path; when there are class scores it has no
            // influence on the confidence.
            detection.confidence = objectness ? (*objectness)[i] : 1.0f;
        }
        // NaN fails this comparison and is dropped with the low scores.
        if (!(detection.confidence >= minConfidence))
            continue;

        const double centreX = coordinates[i * 4];
        const double centreY = coordinates[i * 4 + 1];
        const double width = coordinates[i * 4 + 2];
        const double height = coordinates[i * 4 + 3];
        // Moves the origin from the centre to the top-left corner: centre (0.5, 0.4) with size 0.2
        // by 0.1 gives a corner at (0.4, 0.35).
        detection.rect = Rect{centreX - width / 2, centreY - height / 2, width, height};
        // Non-finite boxes would break the ordering below and every pixel sum after it.
        if (!detection.rect.isFinite())
            continue;
        kept.push_back(std::move(detection));
    }
    // Boxes with the same left edge keep the order in which the model listed them.
    std::stable_sort(kept.begin(), kept.end(),
                     [](const DetectedRect &a, const DetectedRect &b) { return a.rect.minX() < b.rect.minX(); });
    return kept;
}

} // namespace quorvel
