// A memory-resident 16-bit sample split into blocks, for mixing tests and
// the mix benchmark.
#pragma once

#include "model/records/ModelRecords.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

// A memory-resident 16-bit sample split into blocks of blockValues values.
struct MemorySample {
    SampleInfo info{};
    std::vector<int16_t> data;
    std::vector<std::unique_ptr<BlockEntry>> blocks;

    MemorySample(std::vector<int16_t> values, int channels, int32_t blockValues) : data(std::move(values))
    {
        NewList(&info.si_Blocks, &info.si_BlockCount);
        NewList(&info.si_VPointerList, &info.si_VPointerCount); // sample pointers register here
        info.si_Channels = channels;
        info.si_BytesPerSample = 2;
        info.si_Bits = 16;
        info.si_MediaFlags = MF_MEMORY;
        info.si_Size = static_cast<int64_t>(data.size());
        for (int32_t first = 0; first < static_cast<int32_t>(data.size()); first += blockValues) {
            auto b = std::make_unique<BlockEntry>();
            b->be_Data = data.data() + first;
            b->be_FirstSample = first;
            b->be_EndSample = std::min<int32_t>(first + blockValues, static_cast<int32_t>(data.size()));
            b->be_Length = (b->be_EndSample - first) * int32_t(sizeof(int16_t)); // bytes, as pages read it
            b->be_Flags = BE_MEMORY;
            AddTailNode(&info.si_Blocks, b.get(), &info.si_BlockCount, 0);
            blocks.push_back(std::move(b));
        }
    }
};
