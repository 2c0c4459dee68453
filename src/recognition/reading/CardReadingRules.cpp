#include "recognition/reading/CardReadingRules.h"

#include "recognition/types/Card.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace quorvel {

bool CardReadingRules::isCardBoxLabel(const std::optional<QString> &label)
{
    if (!label)
        return true;
    const QString lower = label->toLower();
    return lower.startsWith(u"board") || lower.startsWith(u'c');
}

namespace {

// Whether two or more of the kept boxes overlap the box and together cover half
// of it or more.
bool liesAstride(const Rect &box, const std::vector<DetectedRect> &boxes, const std::vector<bool> &kept)
{
    const QRectF own = box.toQRectF();
    double covered = 0;
    int overlapping = 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (!kept[i])
            continue;
        const QRectF common = own.intersected(boxes[i].rect.toQRectF());
        if (common.isEmpty())
            continue;
        covered += common.width() * common.height();
        ++overlapping;
    }
    return overlapping >= 2 && covered * 2 >= own.width() * own.height();
}

} // namespace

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
    // A detector also boxes a card again, or a card's width astride two cards,
    // and is less sure of those than of the cards. So the surest boxes are taken
    // first, up to the region's count of cards (taking the leftmost would let
    // such a box push a card out of the row), and a box astride two cards
    // already taken is left (on the board, where the count does not tell, it
    // would read as a card more).
    std::vector<size_t> surestFirst(boxes.size());
    std::iota(surestFirst.begin(), surestFirst.end(), size_t(0));
    std::stable_sort(surestFirst.begin(), surestFirst.end(),
                     [&](size_t a, size_t b) { return boxes[a].confidence > boxes[b].confidence; });
    const size_t count = size_t(std::max(maxCount, 0));
    std::vector<bool> kept(boxes.size(), false);
    size_t taken = 0;
    for (size_t i : surestFirst) {
        if (taken == count)
            break;
        if (liesAstride(boxes[i].rect, boxes, kept))
            continue;
        kept[i] = true;
        ++taken;
    }
    std::vector<DetectedRect> cards;
    for (size_t i = 0; i < boxes.size(); ++i) {
        if (kept[i])
            cards.push_back(boxes[i]);
    }
    return cards;
}

std::vector<std::size_t> CardReadingRules::namedBoxesFirst(const std::vector<DetectedRect> &boxes,
                                                          const std::vector<OCRCard> &cards, int maxCount)
{
    const auto named = [&](std::size_t i) { return i < cards.size() && !cards[i].raw.isEmpty(); };
    // A deck holds each face once: a face read off a surer box already is that
    // card boxed again, and comes last.
    std::vector<bool> again(boxes.size(), false);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = 0; j < boxes.size() && named(i); ++j) {
            if (j != i && named(j) && cards[j].raw.compare(u"back", Qt::CaseInsensitive) != 0
                && cards[j].raw == cards[i].raw
                && (boxes[j].confidence > boxes[i].confidence || (boxes[j].confidence == boxes[i].confidence && j < i)))
                again[i] = true;
        }
    }
    std::vector<std::size_t> order(boxes.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) -> bool {
        if (again[a] != again[b])
            return again[b];
        if (named(a) != named(b))
            return named(a);
        return boxes[a].confidence > boxes[b].confidence;
    });
    order.resize(std::min(order.size(), std::size_t(std::max(maxCount, 0))));
    std::sort(order.begin(), order.end());
    return order;
}

std::vector<Rect> CardReadingRules::gapsInRow(const std::vector<DetectedRect> &row, int maxCount)
{
    std::vector<Rect> gaps;
    if (row.size() < 2)
        return gaps;
    std::vector<double> widths;
    for (const DetectedRect &box : row)
        widths.push_back(box.rect.width);
    std::nth_element(widths.begin(), widths.begin() + std::ptrdiff_t(widths.size() / 2), widths.end());
    const double width = widths[widths.size() / 2];
    if (!(width > 0))
        return gaps;
    int room = maxCount - int(row.size());
    for (size_t i = 0; i + 1 < row.size() && room > 0; ++i) {
        const Rect &left = row[i].rect, &right = row[i + 1].rect;
        const double span = right.x - left.x;
        // The pitch is a card's width or more: no more cards lie between two
        // boxes than fit there edge to edge.
        const int steps = int(std::floor(span / width));
        for (int k = 1; k < steps && room > 0; ++k, --room) {
            gaps.push_back(Rect{left.x + span * k / steps, (left.y + right.y) / 2, width,
                                (left.height + right.height) / 2});
        }
    }
    return gaps;
}

Rect CardReadingRules::widerBoardView(const Rect &box)
{
    return Rect{box.x - kBoardViewMargin * box.width, box.y - kBoardViewMargin * box.height,
                box.width * (1 + 2 * kBoardViewMargin), box.height * (1 + 2 * kBoardViewMargin)};
}

bool CardReadingRules::isNoBoardCard(QStringView text, const Rect &box, const std::vector<Rect> &readBoxes)
{
    if (text.compare(u"back", Qt::CaseInsensitive) == 0)
        return true;
    if (!text.isEmpty())
        return false;
    const QRectF own = box.toQRectF();
    double covered = 0;
    for (const Rect &read : readBoxes) {
        const QRectF common = own.intersected(read.toQRectF());
        covered += common.width() * common.height();
    }
    return covered * 2 >= own.width() * own.height() && own.width() * own.height() > 0;
}

std::vector<OCRCard> CardReadingRules::withBacksPaired(std::vector<OCRCard> cards,
                                                       const std::vector<DetectedRect> &cardBoxes,
                                                       float sureConfidence)
{
    if (cards.size() == 1 && cardBoxes.size() == 1 && cards.front().raw.compare(u"back", Qt::CaseInsensitive) == 0) {
        if (cardBoxes.front().confidence >= sureConfidence)
            cards.push_back(cards.front());
        else
            cards.clear();
    }
    return cards;
}

void CardReadingRules::leaveUnsureBoxesOfAnEmptySeat(std::vector<DetectedRect> &cardBoxes, std::vector<OCRCard> &cards,
                                                     float sureConfidence)
{
    if (cards.size() != cardBoxes.size())
        return;
    std::vector<DetectedRect> keptBoxes;
    std::vector<OCRCard> keptCards;
    for (std::size_t i = 0; i < cardBoxes.size(); ++i) {
        if (cardBoxes[i].confidence >= sureConfidence) {
            keptBoxes.push_back(cardBoxes[i]);
            keptCards.push_back(std::move(cards[i]));
        }
    }
    cardBoxes = std::move(keptBoxes);
    cards = std::move(keptCards);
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
