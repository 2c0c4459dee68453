/*
 * Decides first whether a cut-off name merits a second crop, then whether that crop's reading may
 * replace it; an absent result from either step offers no replacement.
 */
#include "recognition/reading/NameZoneReading.h"

#include "recognition/reading/AmountZoneReading.h"
#include "recognition/reading/PlayerAreaParser.h"

namespace quorvel {

std::optional<Rect> NameZoneReading::boxToReadAgain(const Rect &zone, const OCRToken &name)
{
    if (!AmountZoneReading::startsWellInside(name, zone))
        return std::nullopt;
    return AmountZoneReading::widened(zone);
}

std::optional<OCRToken> NameZoneReading::nameReadAgain(const Rect &zone, const OCRToken &name,
                                                       const std::vector<OCRToken> &again, double iouThreshold,
                                                       double centerMaxDist)
{
    // The second reading's boxes must already be in the zone's coordinates, not the crop's.
    const std::optional<qsizetype> index = PlayerAreaParser::matchTokenToZone(zone, again, iouThreshold, centerMaxDist);
    if (!index)
        return std::nullopt;
    const OCRToken &read = again[std::size_t(*index)];
    // "poker753" (8 characters) replaces "ker753" (6); the same text read again does not, being no
    // longer. Letter case must match.
    if (read.text.size() <= name.text.size() || !read.text.endsWith(name.text)
        || PlayerAreaParser::classify(read.text) != PlayerAreaParser::TokenClass::lettered)
        return std::nullopt;
    return read;
}

} // namespace quorvel
