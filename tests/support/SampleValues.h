// The values of a sample, read through a sample pointer (16-bit scale).
#pragma once

#include "audio/VPointer.h"

#include <cstdint>
#include <vector>

namespace tev::test {

inline std::vector<int32_t> SampleValues(SampleInfo* s)
{
    std::vector<int32_t> out;
    VPointer* r = CreateVPointerForSample(s, 0, VP_READ, __FILE__, __LINE__);
    for (int64_t i = 0; r && i < s->si_Size; ++i)
        out.push_back(ReadSampleAsShort(r));
    if (r)
        FreeVPointer(r, __FILE__, __LINE__);
    return out;
}

} // namespace tev::test
