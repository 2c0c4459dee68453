#include "recognition/reading/CardReadingRules.h"

#include "recognition/types/Card.h"

#include <algorithm>
#include <numeric>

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
    const size_t count = size_t(std::max(maxCount, 0));
    if (boxes.size() > count) {
        // More boxes than the region holds cards: the extra ones are a card boxed
        // again or a box astride two cards, and the detector is less sure of them
        // than of the cards. Taking the leftmost would let such a box push a card
        // out of the row; the surest are kept, in their order.
        std::vector<size_t> surestFirst(boxes.size());
        std::iota(surestFirst.begin(), surestFirst.end(), size_t(0));
        std::stable_sort(surestFirst.begin(), surestFirst.end(),
                         [&](size_t a, size_t b) { return boxes[a].confidence > boxes[b].confidence; });
        std::vector<bool> kept(boxes.size(), false);
        for (size_t i = 0; i < count; ++i)
            kept[surestFirst[i]] = true;
        std::vector<DetectedRect> surest;
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (kept[i])
                surest.push_back(boxes[i]);
        }
        boxes = std::move(surest);
    }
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
