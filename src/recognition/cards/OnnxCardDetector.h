#pragma once

#include "common/Expected.h"
#include "recognition/cards/CardDetectorProtocol.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <span>

namespace quorvel {

class OnnxImageNet;

// The model-backed card and zone detector: an ONNX detector (docs/models.md)
// run through OpenCV DNN on the whole image stretched to the model's input.
// Immutable after creation; detect() is safe to call from several threads.
class OnnxCardDetector final : public CardDetectorProtocol {
public:
    static Expected<std::unique_ptr<OnnxCardDetector>> create(const QString &path, float minConfidence);
    ~OnnxCardDetector() override;

    // Detections with confidence ≥ minConfidence, sorted by left edge (stable).
    // Empty when the image is empty or the model run fails.
    std::vector<DetectedRect> detect(const QImage &image) const override;

    float minConfidence() const { return m_minConfidence; }
    const QStringList &labels() const;

    // Turns the model's outputs into detections. `coordinates` holds N boxes as
    // centre x, centre y, width, height (normalised, top-left origin);
    // `confidence` N rows of class scores (empty for a model without classes);
    // `objectness` N scores or nothing. A box's label and confidence are those
    // of its best class (the first on ties; NaN scores rank last), named by
    // `labels` or by the class index. A box without classes has no label and
    // takes its objectness, else 1. NaN confidences and boxes with non-finite
    // coordinates are dropped. Outputs of inconsistent sizes give nothing.
    static std::vector<DetectedRect> decode(std::span<const float> coordinates,
                                            std::span<const float> confidence,
                                            std::optional<std::span<const float>> objectness,
                                            const QStringList &labels, float minConfidence);

private:
    OnnxCardDetector(std::unique_ptr<OnnxImageNet> net, float minConfidence);

    std::unique_ptr<OnnxImageNet> m_net;
    QStringList m_outputs;
    float m_minConfidence;
};

} // namespace quorvel
