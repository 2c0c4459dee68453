/*
 * Classifies a card image by running a neural network and picking the most probable class that
 * reaches its threshold. create() loads the network and makes sure it has an output, classify()
 * runs it, and decide() applies the selection rule to the resulting row without needing a model.
 */
#include "recognition/cards/OnnxCardClassifier.h"

#include "recognition/models/ModelDescription.h"
#include "recognition/models/OnnxImageNet.h"

#include <cmath>
#include <optional>

namespace quorvel {

// m_output is read through m_net, not through the parameter, which is already moved from. This
// relies on m_net being declared before m_output in the class.
OnnxCardClassifier::OnnxCardClassifier(std::unique_ptr<OnnxImageNet> net, float minConfidence,
                                           float backMinConfidence)
    : m_net(std::move(net)), m_output(m_net->outputNames().value(0)), m_minConfidence(minConfidence),
      m_backMinConfidence(backMinConfidence)
{
}

OnnxCardClassifier::~OnnxCardClassifier() = default;

Expected<std::unique_ptr<OnnxCardClassifier>> OnnxCardClassifier::create(const QString &path,
                                                                             float minConfidence,
                                                                             float backMinConfidence)
{
    Expected<std::unique_ptr<OnnxImageNet>> net = OnnxImageNet::load(path, {});
    if (!net)
        return makeError(net.error());
    // The constructor takes the first output name, so its existence is checked before the object
    // is built.
    if ((*net)->outputNames().isEmpty())
        return makeError(QStringLiteral("%1: the model has no output.").arg(path));
    return std::unique_ptr<OnnxCardClassifier>(
        new OnnxCardClassifier(std::move(*net), minConfidence, backMinConfidence));
}

const QStringList &OnnxCardClassifier::labels() const
{
    return m_net->labels();
}

CardClassification OnnxCardClassifier::classify(const QImage &image) const
{
    const auto outputs = m_net->run(image, OnnxImageNet::Resize::centreCrop, {m_output});
    if (!outputs)
        return {};
    // Only one output was requested, so the first entry is that one. The span passed on points
    // into this matrix and is valid while outputs lives.
    const cv::Mat &row = outputs->begin()->second;
    return decide({row.ptr<float>(), row.total()}, m_net->labels(), m_minConfidence, m_backMinConfidence);
}

CardClassification OnnxCardClassifier::decide(std::span<const float> probabilities, const QStringList &labels,
                                                float minConfidence, float backMinConfidence)
{
    std::optional<size_t> best;
    for (size_t c = 0; c < probabilities.size(); ++c) {
        // A NaN taken as the first best would stay there, because no later comparison against it
        // is true.
        if (std::isnan(probabilities[c]))
            continue;
        if (!best || probabilities[c] > probabilities[*best])
            best = c;
    }
    if (!best)
        return {};
    const QString label = ModelDescription::className(labels, qsizetype(*best));
    const float confidence = probabilities[*best];
    // With limits of 0.5 and 0.8 for backs, "Ah" at 0.7 is accepted while "Back" at 0.7 is
    // dropped.
    const float threshold =
        label.toLower() == QLatin1String("back") ? backMinConfidence : minConfidence;
    // Written as a negation so that a NaN threshold rejects the card as well.
    if (!(confidence >= threshold))
        return {};
    return CardClassification{label, confidence};
}

} // namespace quorvel
