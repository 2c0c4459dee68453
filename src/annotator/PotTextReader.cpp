#include "annotator/PotTextReader.h"

#include "recognition/engine/VisionOCRService.h"
#include "recognition/text/TextRecognizer.h"

namespace quorvel::PotTextReader {

Expected<std::optional<QString>> read(const QImage &image)
{
    if (image.isNull())
        return makeError(QStringLiteral("no picture to read"));
    std::vector<TextObservation> observations;
    const Expected<void> done = VisionOCRService::performVision([&](VisionWorkerContext &context) -> Expected<void> {
        Expected<tesseract::TessBaseAPI *> api = context.textRecognizer();
        if (!api)
            return makeError(api.error());
        observations = TextRecognizer::read(**api, image);
        return {};
    });
    if (!done)
        return makeError(done.error());
    std::vector<QString> readings;
    for (const TextObservation &observation : observations)
        readings.push_back(observation.text);
    const QString digits = VisionOCRService::keepDigits(VisionOCRService::joinReadings(readings));
    if (digits.isEmpty())
        return std::optional<QString>();
    return std::optional<QString>(digits);
}

} // namespace quorvel::PotTextReader
