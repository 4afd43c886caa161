// An entry-point transition plug-in for the host's tests: "xEffect" counts
// the selectors it is called with, so that the tests can see which calls
// reach it.
#include <cstdint>

namespace {
int32_t g_calls[8];
}

extern "C" __attribute__((visibility("default"))) int16_t xEffect(int32_t selector, void*)
{
    if (selector >= 0 && selector < 8)
        ++g_calls[selector];
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t TestEntryCalls(int32_t selector)
{
    return selector >= 0 && selector < 8 ? g_calls[selector] : -1;
}
