#include "recognition/reading/CardReadingRules.h"

#include "recognition/types/Card.h"

#include <algorithm>

namespace quorvel {

bool CardReadingRules::isCardBoxLabel(const std::optional<QString> &label)
{
    if (!label)
        return true;
    const QString lower = label->toLower();
    return lower.startsWith(u"board") || lower.startsWith(u'c');
}

std::vector<DetectedRect> CardReadingRules::selectCardBoxes(const std::vector<DetectedRect> &detections, int maxCount,
                                                            float minConfidence)
{
    std::vector<DetectedRect> boxes;
    for (const DetectedRect &detection : detections) {
        if (detection.confidence >= minConfidence && isCardBoxLabel(detection.label))
            boxes.push_back(detection);
    }
    std::stable_sort(boxes.begin(), boxes.end(),
                     [](const DetectedRect &a, const DetectedRect &b) { return a.rect.minX() < b.rect.minX(); });
    boxes.resize(std::min<size_t>(boxes.size(), size_t(std::max(maxCount, 0))));
    return boxes;
}

std::optional<QString> CardReadingRules::cardNotation(QStringView label)
{
    const QString text = label.toString();
    if (!isValidCardLabel(text))
        return std::nullopt;
    return text;
}

QString CardReadingRules::cardText(const CardClassification &classification, float clsMinConf, float clsBackMinConf)
{
    if (!classification.label)
        return QString();
    const QString &label = *classification.label;
    const float confidence = classification.confidence;
    if (label.compare(u"back", Qt::CaseInsensitive) == 0 && confidence >= clsBackMinConf)
        return QStringLiteral("back");
    if (confidence >= clsMinConf)
        return cardNotation(label).value_or(QString());
    return QString();
}

} // namespace quorvel
