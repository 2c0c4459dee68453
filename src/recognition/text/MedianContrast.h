#pragma once

#include <opencv2/core/mat.hpp>

namespace quorvel {

// The pixels of a grey image that stand out from the median of the square
// window around them by a contrast or more, lighter or darker: what
// cv::medianBlur (which repeats the image's edge rows and columns beyond it)
// and a comparison with the pixel give, at a fraction of the cost. A median
// lies at or below a level when at least half the window does; counts of the
// window's pixels in sixteen coarse bands of levels settle that for nearly
// every pixel, and only pixels whose median lies in the band of their bound
// count the levels of that band one by one.
class MedianContrast {
public:
    cv::Mat lighter; // CV_8UC1, 255 where the pixel is `contrast` or more above its window's median, else 0
    cv::Mat darker;  // the same, below the median

    // `grey` is CV_8UC1; `window` is odd, 255 at most; `contrast` is 1 or more.
    static MedianContrast of(const cv::Mat &grey, int window, int contrast);
};

} // namespace quorvel
