// One time-stretch and pitch-shift process. The grain engine stretches the
// input in time by the stretch factor, and the resampler stage then changes
// the playing speed by the resample factor, which shifts the pitch: s
// semitones at tempo t are a stretch by (1/t) / SemitoneRatio(s) followed
// by resampling by SemitoneRatio(s).
#pragma once

#include "tempo/PitchMarks.h"

#include "tempo/GrainEngine.h"
#include "tempo/OnsetDetector.h"
#include "tempo/ProcessSlots.h"
#include "tempo/ResamplerStage.h"
#include "tempo/StreamMarkers.h"

#include <cstdint>
#include <memory>

struct InputRing;
struct RingFeed;

// What the caller hands the engine.
struct EngineSettings {
    float pitch = 0;          // semitones
    int32_t settingsMode = 1; // 1: the real-time call
    int32_t smooth = 0;
    double inverseTempo = 1.0;
    int32_t quality = ResamplerStage::kPolyphase;
    int32_t secondQuality = ResamplerStage::kPolyphase;
    int32_t defaultGrainLength = 1000;
    uint32_t algorithmFlags = 0;
    int32_t sampleRate = 44100;
    int32_t pdaVersion = -1;
};

// The counts of the block in hand and of the whole stream, in samples of
// both channels.
struct StreamState {
    int32_t blockOutput = 0; // samples the block gives out
    int32_t blockInput = 0;  // samples of input it needs
    int64_t produced = 0;
    int64_t consumed = 0;
    int32_t pulled = 0; // pulled into the ring so far
    int32_t toPull = 0; // for this block
};

class StretchEngine {
public:
    static constexpr int32_t kTaps = 64;

    // The host's mix-buffer length times the multiplier makes a block.
    StretchEngine(int32_t mixBufferLength, int32_t blockMultiplier);

    // The first block after a creation or reset: settings mode, grain
    // lengths, positions and the block's counts.
    void InitAll(EngineSettings& settings);
    // Grain lengths and factors for the block in `stream`.
    void UpdateSettings(EngineSettings& settings);
    void ApplySettingsMode(EngineSettings& settings);
    // The stretch and resample factors of the mode and the grain lengths of the stretch.
    void SelectGrainLengths(EngineSettings& settings, double inverseTempo);
    [[nodiscard]] bool AllocBuffers(bool sixteenBit);
    // Positions back to the start of the stream, beat and onset tables cleared.
    void ResetPositions(EngineSettings& settings);
    void ResetCounters();
    // Before an offline run: counters, onsets and beats cleared, buffers allocated.
    [[nodiscard]] bool PrepareRun(bool sixteenBit);
    // Output and input positions to the stream's start, the FIFO emptied.
    void ResetOutputFifo();
    // The analysis of the mode over `frames` new input frames of the ring
    // from `position`: onsets into the grain engine's onset table, or the
    // pitch marks of the multi-voice mode.
    void AnalyseBlock(InputRing& ring, RingFeed& feed, int32_t position, int32_t frames);
    void AnalysePitchMarks(InputRing& ring, RingFeed& feed, int32_t position, int32_t frames);
    // With the pitch-mark analysis: a new one for an offline run at `sampleRate`,
    // analysing at full rate with the lower gate thresholds when `fine` is set.
    void SetSpectralAnalysisMode(bool fine, int32_t sampleRate);
    // One block of `frames` output frames from the ring's input into the
    // output of the ring's format; the frames produced.
    int32_t ProcessBlock(float* outFloat, int16_t* out16, int32_t frames, InputRing& ring, RingFeed& feed);

    // Before the grain engine synthesizes a block of `frames` output frames:
    // sets the resampler up for the factor and gives the frames to synthesize.
    int32_t BeginBlock(int32_t frames, bool sixteenBit);
    // After it: resamples the synthesized frames into the FIFO, reads
    // `frames` frames from it into the output and adapts the next request.
    int32_t FinishBlock(const StageBlock& block);
    // The synthesis request adapted to the FIFO's fill: a little above
    // twice the resampler's latency.
    static int32_t AdaptCorrection(int32_t correction, int64_t fill, int32_t latencyTerm);
    // Whether the synthesized frames go through the resampler stage.
    [[nodiscard]] bool ResamplingFollows() const;

    // Modes of the grain engine.
    enum GrainMode : int32_t { kBeatSlicing = 0, kGrainSplicing = 1, kPhaseVocoder = 2, kMultiVoice = 3, kMixed = 4 };

    // What runs over new input.
    enum AnalysisKind : int32_t { kNoAnalysis = 0, kOnsetAnalysis = 1, kPitchMarkAnalysis = 2 };

    int32_t grainMode = kGrainSplicing;
    int32_t analysisKind = kNoAnalysis;
    int32_t analyseBeats = 0; // 1: the beats come from the input, 0: from the beat markers
    int32_t slotVocoder = 0;  // 1: the mixed mode's slots use the phase vocoder
    int32_t slotParam = 100;
    int32_t pitchFactorMode = 0;
    int32_t passKind = 1;
    int32_t pdaVersion = -1;
    int32_t resampleOnly = 0;
    int32_t longTransitions = 0;
    int32_t automation = 0;
    int32_t bypassWhenNeutral = 1;
    float modeFactor = 5.0f;
    double resampleFactor = 1.0;
    double previousResampleFactor = 1.0;
    int32_t previousQuality = -1;
    double formantFactor = 1.0;
    double stretchFactor = 1.0;
    double inverseTempo = 1.0;
    double curveReference = 1.0; // the factor curve's reference stretch
    int32_t lengthA = 0, lengthB = 0;
    int32_t grainLengthShort = 0, grainLengthLong = 0;
    int32_t sampleRate = 44100;
    int32_t quality = ResamplerStage::kPolyphase;
    int32_t secondQuality = ResamplerStage::kPolyphase;
    int32_t blockLength = 0;
    int32_t framesToSynthesize = 0;
    int32_t correction = 0;
    int32_t latency = 0;
    int32_t latencyTerm = 0; // the polyphase latency of the first block, kept for the correction
    int32_t callCount = 0;
    int32_t startPosition = 0; // of the stream
    int32_t inputPosition = 0;
    int32_t outputPosition = 0;
    StreamState stream;
    EngineSettings settings;
    // What the grain engine writes before resampling: stereo frames enough
    // for a block at the largest pitch shift.
    AccountedArray<float> synthesizedFloat;
    AccountedArray<int16_t> synthesized16;
    GrainEngine grainEngine;
    ResamplerStage stage;
    StreamBeatTables beatTables;
    ProcessSlotTable slots;
    OnsetDetector onsetDetector;
    // The new input frames the analysis reads, with the piece after them.
    // Made with the first block that asks for pitch marks.
    std::unique_ptr<PitchMarkAnalysis> pitchMarks;
    AccountedArray<float> analysisFloat;
    AccountedArray<int16_t> analysis16;
};
