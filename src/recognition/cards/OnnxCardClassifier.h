#pragma once

#include "common/Expected.h"
#include "recognition/cards/CardClassifierProtocol.h"

#include <QStringList>

#include <memory>
#include <span>

namespace quorvel {

class OnnxImageNet;

// The model-backed card classifier: an ONNX classifier (docs/models.md) run
// through OpenCV DNN on the centre crop of the card image. Immutable after
// creation; classify() is safe to call from several threads.
class OnnxCardClassifier final : public CardClassifierProtocol {
public:
    static Expected<std::unique_ptr<OnnxCardClassifier>> create(const QString &path, float minConfidence,
                                                                  float backMinConfidence);
    ~OnnxCardClassifier() override;

    // The top class and its probability when it reaches its threshold
    // ("back" in any letter case is held to backMinConfidence, every other label
    // to minConfidence); (no label, 0) below it, for an empty image or a failed run.
    CardClassification classify(const QImage &image) const override;

    float minConfidence() const { return m_minConfidence; }
    float backMinConfidence() const { return m_backMinConfidence; }
    const QStringList &labels() const;

    // The rule above applied to one output row of class probabilities. The
    // top class is the first of the highest; NaN probabilities never win.
    static CardClassification decide(std::span<const float> probabilities, const QStringList &labels,
                                     float minConfidence, float backMinConfidence);

private:
    OnnxCardClassifier(std::unique_ptr<OnnxImageNet> net, float minConfidence, float backMinConfidence);

    std::unique_ptr<OnnxImageNet> m_net;
    QString m_output;
    float m_minConfidence;
    float m_backMinConfidence;
};

} // namespace quorvel
