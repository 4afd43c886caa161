// Grains in flight and the overlap-add that sums them into output blocks.
// Every synthesis mode cuts grains out of the input (faded in and out and
// possibly resampled), places each at an output position, and the writers
// add all grains that overlap a block into that block.
#pragma once

#include "tempo/AccountedArray.h"

#include <array>
#include <cstdint>

struct GrainRecord {
    static constexpr int kFinalCategory = 39; // grains complete in their buffers
    static constexpr int kOpenCategory = 40;

    [[nodiscard]] bool IsFree() const { return !inFloat && !in16; }
    // The samples the writers read: the output buffer when the grain was
    // resampled, else the faded input.
    [[nodiscard]] const float* SamplesFloat() const { return outFloat ? outFloat.Data() : inFloat.Data(); }
    [[nodiscard]] const int16_t* Samples16() const { return out16 ? out16.Data() : in16.Data(); }

    int32_t outStart = 0;
    int32_t inStart = 0;
    int32_t length = 0; // after resampling, the resampled length
    int32_t readLength = 0;
    int32_t inEnd = 0;
    int32_t outEnd = 0;
    int32_t categoryFlag = 0; // 1: category 39, 0: category 40
    AccountedArray<float> inFloat;
    AccountedArray<int16_t> in16;
    AccountedArray<float> outFloat;
    AccountedArray<int16_t> out16;
    int32_t readPointer = 0; // frames of the grain already added
    double grainResampleFactor = 1.0;
    double grainStretchFactor = 1.0;
    double vocoderFactor = 1.0;
    int32_t fadeInLength = 0;
    int32_t fadeOutLength = 0;
    int32_t index = 0;
    int32_t vocoder = 0;
    int32_t voiceKey = 0; // 0: a grain of the normal output
};

class GrainTable {
public:
    static constexpr int32_t kCapacity = 800;
    static constexpr int32_t kFreedIndex = -999;

    void Init();
    void FreeGrains();
    void FreeGrain(GrainRecord& grain);
    // Frees a grain taken with TakeFree.
    void Release(GrainRecord& grain);
    // The first free record, or null when all 800 are in flight.
    GrainRecord* TakeFree();
    [[nodiscard]] int32_t InUse() const { return m_inUse; }
    // The record TakeFree gave last; null before the first.
    GrainRecord* Newest() { return m_newest < 0 ? nullptr : &m_grains[static_cast<size_t>(m_newest)]; }
    GrainRecord& operator[](int32_t index) { return m_grains[static_cast<size_t>(index)]; }

    // Clear `output` and add every normal grain overlapping [blockStart,
    // blockEnd) into it; consumed and stale grains are freed. The 16-bit
    // writer saturates.
    void WriteGrainsFloat(float* output, int32_t blockStart, int32_t blockEnd, int channels, double gain);
    void WriteGrains16(int16_t* output, int32_t blockStart, int32_t blockEnd, int channels, double gain);

private:
    template <typename Sample>
    void WriteGrains(Sample* output, int32_t blockStart, int32_t blockEnd, int channels, double gain);

    std::array<GrainRecord, kCapacity> m_grains;
    int32_t m_inUse = 0;
    int32_t m_newest = -1;
};
