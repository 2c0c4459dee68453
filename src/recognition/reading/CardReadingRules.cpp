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

QString CardReadingRules::normalisedLabel(QStringView label)
{
    if (label.compare(u"back", Qt::CaseInsensitive) == 0)
        return QStringLiteral("back");
    QString text = label.toString();
    if (text.size() > 1) {
        text.front() = text.front().toUpper();
        text.back() = text.back().toLower();
    }
    return text;
}

std::optional<QString> CardReadingRules::cardNotation(QStringView label)
{
    QString text = normalisedLabel(label);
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
    // The label stays as the classifier gives it; only a label that is no card
    // in any letter case ("10h") is unread.
    if (confidence >= clsMinConf && cardNotation(label))
        return label;
    return QString();
}

} // namespace quorvel
