// Measures how the text pre-processing and segmentation settings change the
// exact-read rate and the time per crop, on the rendered seat, pot and blinds
// crops. Run it after changing the recogniser: build/bench/ocr_tune [perKind]
#include "recognition/text/TextRecognizer.h"
#include "recognition/engine/VisionOCRService.h"
#include "recognition/text/VisionQueue.h"
#include "support/OCRSampleImages.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <cstdio>
#include <vector>

using namespace quorvel;

namespace {

// Reads rendered crops under 14 settings, two page segmentation modes by seven glyph heights, and
// prints one line of hits and mean time for each. For every setting main calls measure twice, on
// the generated samples and on the regions of one whole table, so both can be compared side by
// side. Hits are counted per expected text, while time is averaged per crop.
struct Outcome {
    int exact = 0;
    int fields = 0;
    double milliseconds = 0;
};

// The clock covers the whole loop: waiting for the queue, reading, comparing and, when verbose,
// printing misses. The list must not be empty, as the time is divided by its size.
Outcome measure(const std::vector<samples::Sample> &all, const TextRecognizer::Settings &settings, bool verbose)
{
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    for (const samples::Sample &sample : all) {
        std::vector<TextObservation> observations;
        // The job fills observations by reference and the lines after it read them, which relies
        // on perform() returning only once the job is done. If no recogniser can be had, the list
        // stays empty and the sample is scored against no readings.
        VisionQueue::shared().perform([&](VisionWorkerContext &context) -> Expected<void> {
            auto api = context.textRecognizer();
            if (!api)
                return makeError(api.error());
            observations = TextRecognizer::read(**api, sample.image, settings);
            return {};
        });
        std::vector<QString> texts;
        for (const auto &o : observations)
            texts.push_back(o.text);
        const QString joined = VisionOCRService::joinReadings(texts);
        for (const QString &field : sample.fields) {
            ++outcome.fields;
            // A seat crop holds several texts, so one reading must equal the field exactly,
            // wherever it stands in the list. Other kinds are compared as one joined string.
            const bool ok = sample.kind == "seat" ? std::find(texts.begin(), texts.end(), field) != texts.end()
                                                  : joined == field;
            outcome.exact += ok;
            if (!ok && verbose)
                std::printf("    miss %-6s %-14s read [%s]\n", qPrintable(sample.kind), qPrintable(field),
                            qPrintable(QStringList(texts.begin(), texts.end()).join(" | ")));
        }
    }
    // Nanoseconds to milliseconds, then per crop: 2,000,000,000 ns over 40 crops gives 50 ms.
    outcome.milliseconds = double(timer.nsecsElapsed()) / 1e6 / double(all.size());
    return outcome;
}

// The regions of a rendered table frame as crops with the texts they show.
std::vector<samples::Sample> tableSamples()
{
    const OCRROIConfig config = OCRROIConfig::makeDefault();
    const QImage frame = samples::renderTable(config);
    std::vector<samples::Sample> all;
    // Blinds and board are marked "seat" too, so the text counts when one reading matches it,
    // whatever else is read in the crop.
    all.push_back({"seat", *VisionOCRService::cropNormalized(frame, *config.blindsROI), {"Blinds: 50/100"}});
    all.push_back({"seat", *VisionOCRService::cropNormalized(frame, config.boardArea), {"Pot: 12,500"}});
    // Slot s is expected to show entry s of names() and amounts(), so both need an entry for every
    // slot.
    for (std::size_t s = 0; s < config.playerSlots.size(); ++s)
        all.push_back({"seat", *VisionOCRService::cropNormalized(frame, config.playerSlots[s].area),
                       {samples::names()[int(s)], samples::amounts()[int(s)]}});
    return all;
}

} // namespace

int main(int argc, char **argv)
{
    // Qt picks its platform plugin when the application object is built, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int perKind = argc > 1 ? std::atoi(argv[1]) : 40;
    const bool verbose = argc > 2;
    const auto all = samples::accuracySamples(perKind);
    const auto table = tableSamples();
    std::printf("%zu crops\n", all.size());
    for (int psm : {6, 11}) {
        for (double glyph : {12.0, 14.0, 16.0, 18.0, 20.0, 24.0, 28.0}) {
            // Fresh settings each round, so only the two values set here differ from the defaults.
            TextRecognizer::Settings settings;
            settings.pageSegMode = psm;
            settings.preprocessing.targetGlyphHeight = glyph;
            const Outcome o = measure(all, settings, verbose);
            const Outcome t = measure(table, settings, verbose);
            std::printf("psm %2d glyph %4.0f: %3d/%3d exact (%.1f %%), %.1f ms per crop; table %d/%d, %.1f ms per region\n",
                        psm, glyph, o.exact, o.fields, 100.0 * o.exact / o.fields, o.milliseconds, t.exact, t.fields,
                        t.milliseconds);
        }
    }
    return 0;
}
