#pragma once

#include "recognition/text/LineReadingCache.h"
#include "recognition/text/TextImagePreprocessor.h"
#include "recognition/text/TextObservation.h"

#include <QImage>

#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace quorvel {

// Reads the text of one image with a Tesseract engine that the caller owns (a
// vision worker's): each line the preprocessor finds is read on its own. Each
// observation is a text line, cut where the gap between two words is wide, so
// that columns of a seat (a name and an amount side by side) come back as
// separate pieces.
class TextRecognizer {
public:
    struct Settings {
        TextImagePreprocessor::Settings preprocessing;
        // Tesseract page segmentation mode (tesseract::PageSegMode) for each
        // line the preprocessor finds: one text line (7).
        int pageSegMode = 7;
        // A gap between two words wider than this many line heights starts a
        // new observation.
        double wideGapLineHeights = 1.2;
        // Words read with less confidence (0…100) are left out, unless their
        // characters were read with at least sureSymbolConfidence on average.
        float minWordConfidence = 70;
        float sureSymbolConfidence = 90;
        // A line with a word read with less confidence than this is read once
        // more, this many times larger, and the surer reading is kept.
        float sureWordConfidence = 85;
        double retryScale = 1.4;
        // A reading still unsure is tried with the line this much narrower.
        double retrySqueeze = 0.7;
        // A letter like a "1" beside a digit is read as "1" when the
        // recogniser's alternative "1" is at least this sure (0…100). A true
        // letter there seldom has a "1" among its alternatives at all, so a
        // faint one is enough ("pro_ninjal287" held it below 40).
        float likelyOneConfidence = 15;
        // The same for the other letters drawn like a digit ("S" for "5",
        // "g" for "9").
        float likelyDigitConfidence = 15;
        // A letter as tall and wide as a digit among letters becomes the
        // digit only when the recogniser held it at least this likely: true
        // letters there hold a digit among their alternatives far more often
        // than beside digits ("xOnuts" held "0" at 65, "DJBtilt" "8" at 57).
        float likelyDigitAmongLettersConfidence = 50;
        // Only letters read with less confidence than this (0…100) are asked
        // whether they are digits: digits taken for letters read 94…97.6,
        // while nine in ten letters read 98 or more.
        float sureLetterConfidence = 98;
    };

    // With a cache, a prepared line the cache has seen takes its stored
    // reading instead of being read again; the result is the same either way.
    // The cache must only ever be used with these same settings.
    static std::vector<TextObservation> read(tesseract::TessBaseAPI &api, const QImage &image,
                                             const Settings &settings, LineReadingCache *lines = nullptr);
    static std::vector<TextObservation> read(tesseract::TessBaseAPI &api, const QImage &image)
    {
        return read(api, image, Settings{});
    }

    // The observations of one prepared line, boxes normalised to the source.
    static std::vector<TextObservation> readLine(tesseract::TessBaseAPI &api,
                                                 const TextImagePreprocessor::TextLine &line,
                                                 const Settings &settings, const QSize &sourceSize);

private:
    static std::vector<TextObservation> readLine(tesseract::TessBaseAPI &api,
                                                 const TextImagePreprocessor::TextLine &line,
                                                 const Settings &settings, const QSize &sourceSize, int splitsLeft);
};

} // namespace quorvel
