// The synthesis core of a stretch: every mode cuts grains out of the input
// and places them on the output, and the grain table's writers sum the
// grains that overlap a block into it (overlap-add).
#pragma once

#include "tempo/AccountedArray.h"
#include "tempo/BeatRegions.h"
#include "tempo/GrainBuilder.h"
#include "tempo/MultiVoice.h"
#include "tempo/Grains.h"
#include "tempo/PhaseVocoder.h"
#include "tempo/ProcessSlots.h"

#include <array>
#include <cstdint>
#include <span>

class StretchEngine;
struct FactorCurve;

// The factors a block is synthesized with.
struct FactorSet {
    double inverseTempo = 1.0;
    double stretchFactor = 1.0;
    double grainResampleFactor = 1.0; // the formant factor
    double grainStretchFactor = 1.0;
    int32_t automation = 0;
    double reference = 1.0; // the factor curve's reference stretch
};

// One block for the grain engine: the output of the stream's format.
struct SynthesisBlock {
    float* outFloat = nullptr;
    int16_t* out16 = nullptr;
    int32_t frames = 0;
    bool firstCall = false;
    bool analysisOnly = false;
};

class GrainEngine {
public:
    static constexpr int32_t kOnsets = 100;

    // Voices and output gain of the multi-voice mode by its voice type.
    static int32_t VoicesOf(int32_t voiceType);
    static double VoiceGain(int32_t voices);

    void Init();
    void FreeGrains();
    // Reads `frames` stereo frames at `position` into `target` when it holds
    // no buffer yet; false when the buffer could not be allocated.
    bool ReadScratch(AccountedArray<float>& target, int32_t position, int32_t frames);
    // One block of `engine`'s stream: synthesis by its mode, then overlap-add.
    // False when a grain could not be allocated.
    bool Synthesize(StretchEngine& engine, FactorSet& factors, const SynthesisBlock& block);
    // The beats the regions run between: the marker beats, or the onsets.
    std::span<const int32_t> RegionBeats(const StretchEngine& engine, bool firstCall);

    GrainTable grains;
    GrainFades fades;
    AccountedArray<float> scratch;
    AccountedArray<float> tailWindow; // the correlation windows of grain splicing
    AccountedArray<float> headWindow;
    double similarity = 0; // of the last correlation
    int32_t outputEnd = 0;
    int32_t inputEnd = 0;
    int32_t blockInput = 0; // input frames of the block
    MultiVoiceRecord multiVoice;
    int32_t runType = 0; // 2: the offline stretch restarts finished runs
    int32_t restart = 0; // set for the block after such a restart
    std::array<int32_t, kOnsets> onsets{};
    std::span<const int32_t> beats;
    GrainSource* source = nullptr;
    ProcessSlotTable* slots = nullptr;
    FactorCurve* curve = nullptr; // the automation's factors; null without automation
    ProcessSlot slotTemplate;
    std::array<VocoderState, ProcessSlotTable::kSlots> vocoders;
    int32_t vocoderQuality = 3; // index of the vocoder's FFT size and overlap
    // The beat regions' grain lengths, and the onsets on the tempo's grid.
    int32_t regionGrainLong = 0;
    int32_t regionGrainShort = 0;
    GridFilter grid;
};
