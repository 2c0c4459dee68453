#include "recognition/text/MedianContrast.h"

#include <opencv2/core.hpp>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace quorvel {

MedianContrast MedianContrast::of(const cv::Mat &grey, int window, int contrast)
{
    CV_Assert(grey.type() == CV_8UC1 && window >= 1 && window % 2 == 1 && window <= 255 && contrast >= 1);
    const int rows = grey.rows, cols = grey.cols, reach = window / 2;
    MedianContrast result{cv::Mat(grey.size(), CV_8UC1), cv::Mat(grey.size(), CV_8UC1)};
    if (grey.empty())
        return result;
    // The median lies at or below a level when at least this many of the
    // window's pixels do.
    const int half = window * window / 2 + 1;
    constexpr int bands = 16, bandWidth = 256 / bands;
    // Element b: the pixels of bands below b. Element 0 stays 0; element
    // `bands` counts every pixel.
    using Below = std::array<std::uint16_t, bands + 1>;
    // By a pixel's band, what it adds to such counts.
    std::array<Below, bands> stepOf{};
    for (int band = 0; band < bands; ++band)
        for (int b = band + 1; b <= bands; ++b)
            stepOf[std::size_t(band)][std::size_t(b)] = 1;
    auto row = [&](int y) { return std::clamp(y, 0, rows - 1); };
    auto column = [&](int x) { return std::clamp(x, 0, cols - 1); };

    // Per column, its pixels in the window's rows: by band, and level by level.
    std::vector<Below> columnBands(std::size_t(cols), Below{});
    std::vector<std::uint16_t> columnLevels(std::size_t(cols) * 256, 0);
    for (int dy = -reach; dy <= reach; ++dy) {
        const uchar *pixels = grey.ptr<uchar>(row(dy));
        for (int x = 0; x < cols; ++x) {
            Below &counts = columnBands[std::size_t(x)];
            const Below &step = stepOf[std::size_t(pixels[x] / bandWidth)];
            for (int b = 1; b <= bands; ++b)
                counts[std::size_t(b)] = std::uint16_t(counts[std::size_t(b)] + step[std::size_t(b)]);
            ++columnLevels[std::size_t(x) * 256 + pixels[x]];
        }
    }

    for (int y = 0; y < rows; ++y) {
        if (y > 0) {
            const uchar *leaving = grey.ptr<uchar>(row(y - 1 - reach));
            const uchar *entering = grey.ptr<uchar>(row(y + reach));
            for (int x = 0; x < cols; ++x) {
                Below &counts = columnBands[std::size_t(x)];
                const Below &more = stepOf[std::size_t(entering[x] / bandWidth)];
                const Below &less = stepOf[std::size_t(leaving[x] / bandWidth)];
                for (int b = 1; b <= bands; ++b)
                    counts[std::size_t(b)] =
                        std::uint16_t(counts[std::size_t(b)] + more[std::size_t(b)] - less[std::size_t(b)]);
                std::uint16_t *levels = &columnLevels[std::size_t(x) * 256];
                --levels[leaving[x]];
                ++levels[entering[x]];
            }
        }
        Below counts{};
        for (int dx = -reach; dx <= reach; ++dx) {
            const Below &more = columnBands[std::size_t(column(dx))];
            for (int b = 1; b <= bands; ++b)
                counts[std::size_t(b)] = std::uint16_t(counts[std::size_t(b)] + more[std::size_t(b)]);
        }
        // Per band, the window's pixels level by level, brought up to date
        // only when asked for: only pixels whose median lies in the band of
        // their bound ask, and they come in runs along a text's edges.
        struct Levels {
            std::array<std::uint16_t, bandWidth> counts{};
            int at = -1; // the column they were counted for, if any
        };
        std::array<Levels, bands> windowLevels{};
        auto levelsAt = [&](int band, int x) -> const std::array<std::uint16_t, bandWidth> & {
            Levels &levels = windowLevels[std::size_t(band)];
            auto slice = [&](int at) { return &columnLevels[std::size_t(at) * 256 + std::size_t(band * bandWidth)]; };
            std::array<std::uint16_t, bandWidth> sum{};
            if (levels.at < 0 || 2 * (x - levels.at) > window) {
                for (int dx = -reach; dx <= reach; ++dx) {
                    const std::uint16_t *more = slice(column(x + dx));
                    for (int v = 0; v < bandWidth; ++v)
                        sum[std::size_t(v)] = std::uint16_t(sum[std::size_t(v)] + more[v]);
                }
            } else {
                sum = levels.counts;
                for (int at = levels.at + 1; at <= x; ++at) {
                    const std::uint16_t *more = slice(column(at + reach)), *less = slice(column(at - 1 - reach));
                    for (int v = 0; v < bandWidth; ++v)
                        sum[std::size_t(v)] = std::uint16_t(sum[std::size_t(v)] + more[v] - less[v]);
                }
            }
            levels.counts = sum;
            levels.at = x;
            return levels.counts;
        };
        const uchar *pixels = grey.ptr<uchar>(y);
        uchar *lighter = result.lighter.ptr<uchar>(y);
        uchar *darker = result.darker.ptr<uchar>(y);
        for (int x = 0; x < cols; ++x) {
            if (x > 0) {
                const Below &more = columnBands[std::size_t(column(x + reach))];
                const Below &less = columnBands[std::size_t(column(x - 1 - reach))];
                for (int b = 1; b <= bands; ++b)
                    counts[std::size_t(b)] =
                        std::uint16_t(counts[std::size_t(b)] + more[std::size_t(b)] - less[std::size_t(b)]);
            }
            // Whether at least half the window lies at or below `level`.
            auto medianAtMost = [&](int level) {
                const int band = level / bandWidth;
                int below = counts[std::size_t(band)];
                if (below >= half)
                    return true;
                if (counts[std::size_t(band + 1)] < half)
                    return false;
                const std::array<std::uint16_t, bandWidth> &levels = levelsAt(band, x);
                for (int v = 0; v <= level - band * bandWidth; ++v)
                    below += levels[std::size_t(v)];
                return below >= half;
            };
            const int value = pixels[x];
            lighter[x] = value - contrast >= 0 && medianAtMost(value - contrast) ? 255 : 0;
            darker[x] = value + contrast <= 255 && !medianAtMost(value + contrast - 1) ? 255 : 0;
        }
    }
    return result;
}

} // namespace quorvel
