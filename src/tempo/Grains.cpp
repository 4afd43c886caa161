/*
 * Keeps a fixed pool of grain records and mixes those that overlap an output block into it. A
 * record counts as occupied through its input buffers, not through a flag, so TakeFree, Release
 * and the writers depend on when these are allocated and freed. The writers also do the cleaning
 * up: a grain is released once it is fully added or its end lies behind the block.
 */
#include "tempo/Grains.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

void GrainTable::Init()
{
    FreeGrains();
    for (int32_t i = 0; i < kCapacity; ++i) {
        GrainRecord& grain = m_grains[static_cast<size_t>(i)];
        FreeGrain(grain);
        grain.grainResampleFactor = grain.grainStretchFactor = grain.vocoderFactor = 1.0;
    }
    m_inUse = 0;
}

void GrainTable::FreeGrains()
{
    for (GrainRecord& grain : m_grains)
        if (!grain.IsFree() || grain.outFloat || grain.out16)
            FreeGrain(grain);
    m_inUse = 0;
}

// Leaves m_inUse alone; Release is the counterpart of TakeFree that also lowers the count.
void GrainTable::FreeGrain(GrainRecord& grain)
{
    grain.inFloat.Free();
    grain.in16.Free();
    grain.outFloat.Free();
    grain.out16.Free();
    grain.outStart = grain.inStart = grain.length = grain.readLength = 0;
    grain.inEnd = grain.outEnd = grain.readPointer = 0;
    grain.index = kFreedIndex;
}

void GrainTable::Release(GrainRecord& grain)
{
    FreeGrain(grain);
    --m_inUse;
}

GrainRecord* GrainTable::TakeFree()
{
    for (int32_t i = 0; i < kCapacity; ++i) {
        GrainRecord& grain = m_grains[static_cast<size_t>(i)];
        // The record still looks free until its input buffer is allocated, so a second call before
        // that returns the same record and counts it twice.
        if (grain.IsFree()) {
            grain.index = m_newest = i;
            ++m_inUse;
            return &grain;
        }
    }
    return nullptr;
}

template <typename Sample>
void GrainTable::WriteGrains(Sample* output, int32_t blockStart, int32_t blockEnd, int channels, double gain)
{
    std::fill(output, output + static_cast<ptrdiff_t>(blockEnd - blockStart) * channels, Sample{});
    for (GrainRecord& grain : m_grains) {
        const Sample* samples;
        if constexpr (std::is_same_v<Sample, int16_t>)
            samples = grain.out16 || grain.in16 ? grain.Samples16() : nullptr;
        else
            samples = grain.outFloat || grain.inFloat ? grain.SamplesFloat() : nullptr;
        if (!samples || grain.voiceKey != 0)
            continue;
        if (grain.outEnd < blockStart && grain.outEnd > 0) {
            Release(grain);
            continue;
        }
        if (blockEnd < grain.outStart || grain.outEnd < blockStart)
            continue;
        // readPointer keeps frames from being added twice. A grain at 1000 to 2500 with 24 frames
        // done gives block 1024 to 2048 its frames 24 to 1047; the next block takes the remaining
        // 452 and releases it.
        const int32_t from = std::max({grain.outStart + grain.readPointer, blockStart, grain.outStart});
        const int32_t to = std::min(blockEnd, grain.outEnd);
        for (int32_t at = from; at < to; ++at) {
            const int32_t frame = at - grain.outStart;
            for (int c = 0; c < channels; ++c) {
                Sample& target = output[static_cast<ptrdiff_t>(at - blockStart) * channels + c];
                const double value = gain == 1.0 ? samples[frame * channels + c] : gain * samples[frame * channels + c];
                // Saturation applies after each grain, so the order matters: 30000 + 10000 - 10000
                // ends at 22767.
                if constexpr (std::is_same_v<Sample, int16_t>)
                    target = static_cast<int16_t>(std::clamp(target + static_cast<int32_t>(value), -32768, 32767));
                else
                    target = static_cast<float>(target + value);
            }
        }
        grain.readPointer = std::max(grain.readPointer, to - grain.outStart);
        if (grain.readPointer >= grain.length)
            Release(grain);
    }
}

void GrainTable::WriteGrainsFloat(float* output, int32_t blockStart, int32_t blockEnd, int channels, double gain)
{
    WriteGrains(output, blockStart, blockEnd, channels, gain);
}

void GrainTable::WriteGrains16(int16_t* output, int32_t blockStart, int32_t blockEnd, int channels, double gain)
{
    WriteGrains(output, blockStart, blockEnd, channels, gain);
}
