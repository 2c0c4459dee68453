// The entry libFuzzer calls, one executable per target; QUORVEL_FUZZ_TARGET
// names the target's function (tests/fuzz/libfuzzer.cmake).
#include "targets/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    return quorvel::fuzz::QUORVEL_FUZZ_TARGET(data, size);
}
