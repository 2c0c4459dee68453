#pragma once

#include "recognition/text/TextImagePreprocessor.h"
#include "recognition/text/TextObservation.h"

#include <QImage>

#include <vector>

namespace tesseract {
class TessBaseAPI;
}

namespace quorvel {

// Reads the text of one image with a Tesseract engine that the caller owns (a
// vision worker's). Each observation is a text line, cut where the gap between
// two words is wide, so that columns of a seat (a name and an amount side by
// side) come back as separate pieces.
class TextRecognizer {
public:
    struct Settings {
        TextImagePreprocessor::Settings preprocessing;
        // Tesseract page segmentation mode (tesseract::PageSegMode).
        // A uniform block: read best on seat, pot and blinds crops (measured with
        // bench/ocr_tune against sparse text, mode 11); wide gaps still split columns.
        int pageSegMode = 6;
        // A gap between two words wider than this many line heights starts a
        // new observation.
        double wideGapLineHeights = 1.2;
    };

    static std::vector<TextObservation> read(tesseract::TessBaseAPI &api, const QImage &image,
                                             const Settings &settings);
    static std::vector<TextObservation> read(tesseract::TessBaseAPI &api, const QImage &image)
    {
        return read(api, image, Settings{});
    }
};

} // namespace quorvel
