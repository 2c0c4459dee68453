#pragma once

#include <memory>

#include <QImage>

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <vector>

namespace quorvel {

// Turns a screen crop into the image the text recogniser reads best: every line
// of text dark on white, whatever it was drawn on, and nothing else.
//
// A seat's crop mixes backgrounds: dark text on a light name plate, light bets on
// dark felt, card backs, chips. One polarity for the whole crop loses the texts
// of the other, and the recogniser reads patterns and plate edges as letters.
// So text is found locally: small strokes brighter than their surroundings
// (white top-hat) and darker than them (black top-hat) give the glyphs of both
// polarities; glyphs group into lines of one polarity; each line is copied onto a
// white page of its own with its contrast stretched so that its ink is black,
// and is read on its own, so that nothing beside it (a picture, another line)
// changes its reading. Shapes that are no glyphs (filled discs, long edges,
// frames, lattices, the holes inside letters) are left out, and a crop without
// text gives no lines, which costs the recogniser nothing.
class TextImagePreprocessor {
public:
    struct Settings {
        // Height, in pixels, the median glyph is scaled to. Chosen by measuring
        // exact-read rates on rendered tables (bench/recognition_accuracy).
        double targetGlyphHeight = 20;
        double minScale = 0.5;
        double maxScale = 4;
        int margin = 10;
        // Side of the square that the top-hats open and close with, in source
        // pixels: wider than any stroke of screen text, narrower than a plate.
        int strokeKernel = 15;
        // Side of the window whose median stands for the background around a
        // pixel: over twice the height of the tallest text, so that strokes are
        // a minority in it.
        int backgroundWindow = 45;
        // The same over a window about two strokes wide: near the edge of a
        // plate the wide window's median is the ground beyond the edge, and
        // the text there stands out from its own ground only.
        int nearBackgroundWindow = 21;
        // Least difference between a stroke and its surroundings that counts as ink.
        int minContrast = 40;
        // Share of the strongest contrast nearby that a pixel needs to count as ink.
        double inkShareOfPeak = 0.4;
        // Glyphs shorter than this (in source pixels) are punctuation or noise:
        // they join a line but never start one.
        int minGlyphHeight = 5;
        // Pieces at least this share of the typical glyph height that stand on
        // one another are parts of a picture.
        double stackedShare = 0.35;
        // Text whose typical glyph is at least this tall at half the crop's
        // size is found on a half-size copy (the sizes above are the copy's
        // pixels then), and painted from the crop itself.
        int halvedGlyphHeight = 10;
    };

    // One line of text, ready for the recogniser: dark on white, scaled so that
    // its glyphs have the working height, with a white margin.
    struct TextLine {
        cv::Mat image; // CV_8UC1, continuous
        double scale = 1; // line pixels per source pixel
        double squeeze = 1; // the line's width is scaled by this much more than its height
        int pieces = 0;     // separate letter-sized pieces of ink in it: it holds at least as many characters
        int margin = 0; // added on every side, in line pixels
        cv::Point2d origin; // the source point that line (margin, margin) shows
        // Where, in source columns, the line's ink changes colour across a gap
        // wider than letters leave (a chip beside a bet); negative when it
        // does not.
        double inkBreak = -1;
        // The line as its close box shows it, read against the box's own
        // ground, for when the line itself reads as nothing usable: the box's
        // sides taken for brackets, or its ground painted as ink. Null when
        // the line lies in no close box.
        std::shared_ptr<const TextLine> inBox;
    };

    struct Prepared {
        std::vector<TextLine> lines; // in reading order; empty when the crop shows no text
        cv::Mat page; // every line where it lies, at source size: for looking at
        int shrink = 1; // the lines were found on a copy this many times smaller, each way
    };

    static Prepared prepare(const QImage &image, const Settings &settings);
    static Prepared prepare(const QImage &image) { return prepare(image, Settings{}); }

    // The grey pixels of an image (alpha dropped), as an 8-bit matrix owning its data.
    static cv::Mat toGrey(const QImage &image);
};

} // namespace quorvel
