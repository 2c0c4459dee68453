#pragma once

#include <QImage>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

namespace quorvel {

// Turns a screen crop into the image the text recogniser reads best: one grey
// channel, dark text on a light background, text scaled to a working height and
// a light margin around it. Screen text is small (11–20 px) and often light on
// dark, while the recogniser is trained on dark print about 30 px high.
class TextImagePreprocessor {
public:
    struct Settings {
        // Height, in pixels, the median glyph is scaled to. Chosen by measuring
        // exact-read rates on rendered seat, pot and blinds crops.
        double targetGlyphHeight = 16;
        double minScale = 0.5;
        double maxScale = 4;
        int margin = 10;
    };

    struct Prepared {
        cv::Mat image; // CV_8UC1, continuous
        double scale = 1; // prepared pixels per source pixel
        int margin = 0; // added on every side, in prepared pixels
        cv::Point origin; // the source pixel that prepared (margin, margin) shows
        bool inverted = false;
    };

    static Prepared prepare(const QImage &image, const Settings &settings);
    static Prepared prepare(const QImage &image) { return prepare(image, Settings{}); }

    // The grey pixels of an image (alpha dropped), as an 8-bit matrix owning its data.
    static cv::Mat toGrey(const QImage &image);
};

} // namespace quorvel
