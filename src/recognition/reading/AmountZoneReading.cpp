/*
 * Decides whether a zone's text deserves a second reading and whether the second result may
 * replace the first. boxToReadAgain comes first and works on the area's tokens; the box it returns
 * is read by the caller, whose new tokens go to amountReadAgain with the old ones. Both steps
 * match tokens to the original zone, not the widened one, and no state is kept between them.
 */
#include "recognition/reading/AmountZoneReading.h"

#include "recognition/reading/PlayerAreaParser.h"

#include <algorithm>

namespace quorvel {

namespace {

bool isAmount(const QString &text)
{
    return PlayerAreaParser::classify(text) == PlayerAreaParser::TokenClass::numeric;
}

// The pointer leads into `tokens`, so it holds only while that vector lives unchanged.
const OCRToken *firstToken(const Rect &zone, const std::vector<OCRToken> &tokens, double iouThreshold,
                           double centerMaxDist)
{
    const std::optional<qsizetype> index = PlayerAreaParser::matchTokenToZone(zone, tokens, iouThreshold, centerMaxDist);
    return index ? &tokens[size_t(*index)] : nullptr;
}

// How wide one of a token's characters is, on average.
double glyphWidth(const OCRToken &token)
{
    // Divides by the text's length, so callers must rule out an empty text first.
    return token.box.width / double(token.text.size());
}

} // namespace

std::optional<Rect> AmountZoneReading::boxToReadAgain(const Rect &zone, const std::vector<OCRToken> &tokens,
                                                      double iouThreshold, double centerMaxDist)
{
    const OCRToken *first = firstToken(zone, tokens, iouThreshold, centerMaxDist);
    // In a zone 0.10 wide, "470" 0.075 wide passes the share (0.07) and may leave up to 0.025, one
    // character, free at either end; "70" 0.05 wide is read again.
    if (first && isAmount(first->text) && first->box.width >= kShortShare * zone.width
        && !startsWellInside(*first, zone) && !endsWellInside(*first, zone))
        return std::nullopt;
    return widened(zone);
}

bool AmountZoneReading::startsWellInside(const OCRToken &token, const Rect &zone)
{
    return !token.text.isEmpty() && token.box.minX() - zone.minX() > glyphWidth(token);
}

bool AmountZoneReading::endsWellInside(const OCRToken &token, const Rect &zone)
{
    return !token.text.isEmpty() && zone.maxX() - token.box.maxX() > glyphWidth(token);
}

std::optional<Rect> AmountZoneReading::widened(const Rect &zone)
{
    // Tesseract wants a margin around a line, and a chip or a neighbour the
    // margin takes in reads as a token of its own.
    const double room = kRoom * std::abs(zone.height);
    const double left = std::max(std::min(zone.minX(), zone.maxX()) - room, 0.0);
    const double top = std::max(std::min(zone.minY(), zone.maxY()) - room, 0.0);
    const double right = std::min(std::max(zone.minX(), zone.maxX()) + room, 1.0);
    const double bottom = std::min(std::max(zone.minY(), zone.maxY()) + room, 1.0);
    // Negated so that a NaN edge also counts as nothing left, like a zone wholly outside the area.
    if (!(right > left) || !(bottom > top))
        return std::nullopt;
    return Rect{left, top, right - left, bottom - top};
}

std::optional<OCRToken> AmountZoneReading::amountReadAgain(const Rect &zone, const std::vector<OCRToken> &tokens,
                                                           const std::vector<OCRToken> &again, double iouThreshold,
                                                           double centerMaxDist, const std::vector<Rect> &cards)
{
    const OCRToken *read = firstToken(zone, again, iouThreshold, centerMaxDist);
    if (!read || !isAmount(read->text) || PlayerAreaParser::isCardIndex(read->text, read->box, cards))
        return std::nullopt;
    if (const OCRToken *first = firstToken(zone, tokens, iouThreshold, centerMaxDist)) {
        const qsizetype firstLength = first->text.size();
        // After "70", "470" is taken but "95" is not; after "W0).", four characters are enough.
        // With no first token, length does not matter.
        if (read->text.size() < firstLength || (isAmount(first->text) && read->text.size() == firstLength))
            return std::nullopt;
    }
    return *read;
}

} // namespace quorvel
