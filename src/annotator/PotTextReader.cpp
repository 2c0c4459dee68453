/*
 * Runs the text recogniser over a picture and reduces its lines to the characters of an amount.
 */
#include "annotator/PotTextReader.h"

#include "recognition/engine/VisionOCRService.h"

namespace quorvel::PotTextReader {

Expected<std::optional<QString>> read(const QImage &image)
{
    // A null picture is an error, so the caller can tell it from a picture without an amount.
    if (image.isNull())
        return makeError(QStringLiteral("no picture to read"));
    const Expected<std::vector<TextObservation>> observations = VisionOCRService::recognizeObservations(image);
    if (!observations)
        return makeError(observations.error());
    std::vector<QString> readings;
    for (const TextObservation &observation : *observations)
        readings.push_back(observation.text);
    // Lines are joined before filtering, so an amount split over two survives: "Pot: 1" and "250"
    // give "1250".
    const QString digits = VisionOCRService::keepDigits(VisionOCRService::joinReadings(readings));
    // Success without a value, not an error.
    if (digits.isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(digits);
}

} // namespace quorvel::PotTextReader
