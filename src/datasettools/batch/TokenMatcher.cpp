/*
 * Picks the token that best stands for a given box and stores it in a player's hypothesis. match()
 * calls find(), which makes two passes over the tokens: overlap() first, and centerDistance() only
 * if no overlap reaches the threshold. The distance and its limit must be in the same units as the
 * boxes.
 */
#include "datasettools/batch/TokenMatcher.h"

#include <algorithm>
#include <cmath>

namespace quorvel::TokenMatcher {

double overlap(const Rect &a, const Rect &b)
{
    const double width = std::min(a.maxX(), b.maxX()) - std::max(a.minX(), b.minX());
    const double height = std::min(a.maxY(), b.maxY()) - std::max(a.minY(), b.minY());
    // Boxes that only touch have a width or height of 0 and count as apart. The negated form also
    // returns 0 when a side is not a number.
    if (!(width > 0) || !(height > 0))
        return 0;
    const double intersection = width * height;
    // The shared part is in both areas, so it is taken off once. Two 2 by 2 boxes shifted sideways
    // by 1 share 2, so the union is 4 + 4 - 2 = 6 and the result is 1/3.
    const double unionArea = a.width * a.height + b.width * b.height - intersection;
    return unionArea > 0 ? intersection / unionArea : 0;
}

double centerDistance(const Rect &a, const Rect &b) { return std::hypot(a.midX() - b.midX(), a.midY() - b.midY()); }

std::optional<std::size_t> find(const Rect &source, const std::vector<OCRToken> &tokens, double iouThreshold,
                                double centerMaxDist)
{
    if (tokens.empty())
        return std::nullopt;
    std::size_t best = 0;
    // Starting below 0 lets the first token be taken even with no overlap; the strict comparison
    // keeps the earlier token on a tie.
    double bestOverlap = -1;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const double value = overlap(tokens[i].box, source);
        if (value > bestOverlap) {
            bestOverlap = value;
            best = i;
        }
    }
    // With a threshold of 0.25, a best overlap of 0.2 fails here, yet a token whose centre is 0.1
    // away still matches below if centerMaxDist is 0.12.
    if (bestOverlap >= iouThreshold)
        return best;
    std::size_t nearest = 0;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const double distance = centerDistance(tokens[i].box, source);
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    if (nearestDistance <= centerMaxDist)
        return nearest;
    return std::nullopt;
}

bool match(const std::optional<Rect> &source, DatasetManifest::Player &target, Field field, double iouThreshold,
           double centerMaxDist)
{
    if (!source)
        return false;
    const std::optional<std::size_t> token = find(*source, target.tokens, iouThreshold, centerMaxDist);
    if (!token)
        return false;
    // Text and token index are set together, so the index points at the token in target.tokens
    // that the text came from.
    PlayerHypothesis &hypothesis = target.hypothesis;
    const QString &text = target.tokens[*token].text;
    switch (field) {
    case Field::name:
        hypothesis.name = text;
        hypothesis.nameTokenIndex = qint64(*token);
        break;
    case Field::stack:
        hypothesis.stack = text;
        hypothesis.stackTokenIndex = qint64(*token);
        break;
    case Field::bet:
        hypothesis.bet = text;
        hypothesis.betTokenIndex = qint64(*token);
        break;
    }
    return true;
}

} // namespace quorvel::TokenMatcher
