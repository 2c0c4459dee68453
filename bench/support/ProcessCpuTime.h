#pragma once

// CPU time of the whole process (every thread) since it started, for figures
// that must count the worker threads as well as the measuring one.

#include <ctime>

namespace quorvel::bench {

inline double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

} // namespace quorvel::bench
