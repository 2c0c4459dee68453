#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace quorvel {

// The middle value of a list that is not empty (the upper of the two middle
// ones for an even count). Reorders the list.
template <class T>
T upperMedian(std::vector<T> &values)
{
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

} // namespace quorvel
