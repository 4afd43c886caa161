// An entry-point transition plug-in for the host's tests: "xEffect" counts
// the selectors it is called with, so that the tests can see which calls
// reach it, and renders a cross fade from the first source to the second
// over the object's length into the destination.
#include "video/FxHostRecord.h"

#include <cstdint>

namespace {

int32_t g_calls[8];

bool SameLayout(const FxPixelRecord* a, const FxPixelRecord* b)
{
    return a->height == b->height && a->rowBytes == b->rowBytes && a->bitCount == b->bitCount;
}

void CrossFade(const FxHostRecord& r)
{
    const FxPixelRecord *a = r.sourceA, *b = r.sourceB, *out = r.destination;
    if (!a || !b || !out || !a->pixels || !b->pixels || !out->pixels || r.length <= 0 || !SameLayout(a, out) ||
        !SameLayout(b, out))
        return;
    const int64_t n = int64_t(out->rowBytes) * out->height, to = r.position, from = r.length - r.position;
    for (int64_t i = 0; i < n; ++i)
        out->pixels[i] = static_cast<uint8_t>((a->pixels[i] * from + b->pixels[i] * to) / r.length);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int16_t xEffect(int32_t selector, FxHostRecord** record)
{
    if (selector >= 0 && selector < 8)
        ++g_calls[selector];
    if (selector == FX_RENDER && record && *record)
        CrossFade(**record);
    return 0;
}

extern "C" __attribute__((visibility("default"))) int32_t TestEntryCalls(int32_t selector)
{
    return selector >= 0 && selector < 8 ? g_calls[selector] : -1;
}
