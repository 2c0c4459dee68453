#pragma once

#include <opencv2/core/mat.hpp>
#include <opencv2/core/types.hpp>

#include <vector>

namespace quorvel {

// The connected pieces of a binary image with the box and pixel count of each:
// what cv::connectedComponentsWithStats gives, with the same labels, at a
// fraction of its cost. On the small crops text is read from, OpenCV's
// statistics pass costs about fifteen times its labelling; one pass over the
// labels gathers the same boxes and counts.
class ConnectedComponents {
public:
    struct Component {
        cv::Rect box;
        int area = 0;
    };

    // Labels each pixel of `binary` (CV_8UC1, non-zero is foreground) into
    // `labels` (CV_32S, 0 for the background), with 4- or 8-connectivity.
    // Element i of the result describes label i; element 0 stands for the
    // background and is left empty.
    static std::vector<Component> label(const cv::Mat &binary, cv::Mat &labels, int connectivity);
};

} // namespace quorvel
