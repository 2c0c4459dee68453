#include "recognition/text/TextImagePreprocessor.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace quorvel {

namespace {

// The glyph-sized connected pieces of an ink mask. Backgrounds, frames and card
// faces are larger than a line of text; dots and commas smaller.
std::vector<cv::Rect> glyphBoxes(const cv::Mat &ink)
{
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
    std::vector<cv::Rect> boxes;
    for (int label = 1; label < count; ++label) {
        const int height = stats.at<int>(label, cv::CC_STAT_HEIGHT);
        const int width = stats.at<int>(label, cv::CC_STAT_WIDTH);
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        if (height < 4 || area < 6 || width > 3 * height || height > 0.8 * ink.rows || width > 0.8 * ink.cols)
            continue;
        boxes.emplace_back(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP), width,
                           height);
    }
    return boxes;
}

double medianHeight(const std::vector<cv::Rect> &boxes)
{
    std::vector<int> values;
    values.reserve(boxes.size());
    for (const cv::Rect &box : boxes)
        values.push_back(box.height);
    if (values.empty())
        return 0;
    auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace

cv::Mat TextImagePreprocessor::toGrey(const QImage &image)
{
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    cv::Mat wrapped(grey.height(), grey.width(), CV_8UC1, const_cast<uchar *>(grey.constBits()),
                    std::size_t(grey.bytesPerLine()));
    return wrapped.clone();
}

TextImagePreprocessor::Prepared TextImagePreprocessor::prepare(const QImage &image, const Settings &settings)
{
    Prepared prepared;
    if (image.isNull())
        return prepared;
    cv::Mat grey = toGrey(image);

    // Text is whichever side of an Otsu split breaks into more glyph-sized
    // pieces: a region may be mostly light (cards on felt) and still carry light
    // text, so the larger class is no guide. On a tie, ink is the smaller class.
    cv::Mat scratch;
    const double threshold = cv::threshold(grey, scratch, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    const cv::Mat light = grey > threshold;
    const std::vector<cv::Rect> darkGlyphs = glyphBoxes(~light);
    const std::vector<cv::Rect> lightGlyphs = glyphBoxes(light);
    const int lightCount = cv::countNonZero(light);
    const bool lightIsText = lightGlyphs.size() != darkGlyphs.size()
        ? lightGlyphs.size() > darkGlyphs.size()
        : lightCount < grey.rows * grey.cols - lightCount;
    if (lightIsText) {
        cv::bitwise_not(grey, grey);
        prepared.inverted = true;
    }
    const double glyphThreshold = prepared.inverted ? 255 - threshold : threshold;
    const std::vector<cv::Rect> &glyphs = lightIsText ? lightGlyphs : darkGlyphs;

    double scale = 1;
    if (const double glyph = medianHeight(glyphs); glyph > 0) {
        scale = std::clamp(settings.targetGlyphHeight / glyph, settings.minScale, settings.maxScale);
        // Only the part around the glyphs is read: the blank rest of a region
        // costs the recogniser time and gives nothing.
        cv::Rect ink = glyphs.front();
        for (const cv::Rect &box : glyphs)
            ink |= box;
        const int reach = int(std::ceil(glyph));
        ink = cv::Rect(ink.x - reach, ink.y - reach, ink.width + 2 * reach, ink.height + 2 * reach)
            & cv::Rect(0, 0, grey.cols, grey.rows);
        grey = grey(ink);
        prepared.origin = ink.tl();
    }
    cv::Mat scaled;
    if (std::abs(scale - 1) > 0.01) {
        cv::resize(grey, scaled, cv::Size(), scale, scale, scale > 1 ? cv::INTER_CUBIC : cv::INTER_AREA);
    } else {
        scale = 1;
        scaled = grey;
    }

    // The margin takes the background's tone so that its edge does not look like ink.
    const cv::Scalar background = cv::mean(scaled, scaled > glyphThreshold);
    cv::copyMakeBorder(scaled, prepared.image, settings.margin, settings.margin, settings.margin,
                       settings.margin, cv::BORDER_CONSTANT, background);
    prepared.scale = scale;
    prepared.margin = settings.margin;
    return prepared;
}

} // namespace quorvel
