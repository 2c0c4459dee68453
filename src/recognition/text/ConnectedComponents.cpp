#include "recognition/text/ConnectedComponents.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <climits>

namespace quorvel {

std::vector<ConnectedComponents::Component> ConnectedComponents::label(const cv::Mat &binary, cv::Mat &labels,
                                                                       int connectivity)
{
    const int count = cv::connectedComponents(binary, labels, connectivity, CV_32S);
    struct Extent {
        int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1, area = 0;
    };
    std::vector<Extent> extents(std::size_t(std::max(count, 1)));
    // Run by run: updating a piece's extent at every pixel makes each pixel
    // wait for the previous one's update of the same (mostly the background's)
    // counters, which is what makes the per-pixel statistics slow.
    for (int y = 0; y < labels.rows; ++y) {
        const int *row = labels.ptr<int>(y);
        for (int x = 0; x < labels.cols;) {
            const int label = row[x];
            const int start = x;
            while (x < labels.cols && row[x] == label)
                ++x;
            if (label == 0)
                continue;
            Extent &extent = extents[std::size_t(label)];
            extent.left = std::min(extent.left, start);
            extent.right = std::max(extent.right, x - 1);
            extent.top = std::min(extent.top, y);
            extent.bottom = y;
            extent.area += x - start;
        }
    }
    std::vector<Component> components(extents.size());
    for (std::size_t i = 1; i < extents.size(); ++i) {
        const Extent &extent = extents[i];
        if (extent.area > 0)
            components[i] = Component{cv::Rect(extent.left, extent.top, extent.right - extent.left + 1,
                                               extent.bottom - extent.top + 1),
                                      extent.area};
    }
    return components;
}

} // namespace quorvel
