// The libFuzzer entry of one target; CORVATEX_FUZZ_ENTRY names its function.
#include "FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CORVATEX_FUZZ_ENTRY(data, size);
    return 0;
}
