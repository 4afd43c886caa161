// The multi-voice mode: pitch-synchronous overlap-add. Each voice cuts one
// grain per period of the input, from a pitch mark over two periods, and
// lays the grains down at its own period spacing, so the formants stay;
// up to four voices at once make a harmonizer, each with its own pitch and
// time offset.
#pragma once

#include "tempo/PitchMarks.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

class GrainEngine;
struct FactorSet;
struct ProcessSlot;

// Where a voice stands in the marks and on the output.
struct VoiceState {
    int32_t markPosition = 0; // the input position of the current mark
    int32_t consumed = 0;     // marks taken since the start
    double synthesis = 0;     // output position of the next grain's second period
    double period = 0;        // output frames between the voice's grains
    double target = 0;        // the input position the tempo has reached
};

// A voice's pitch curve: semitones against A 440 over the material, one
// point per `spacing` input frames from `start` on.
struct VoiceCurve {
    std::vector<float> points;
    int32_t start = 0;
    int32_t spacing = 1;
};

struct MultiVoiceRecord {
    static constexpr int32_t kVoices = 4;
    // What a voice's pitch follows: 0 the formant factor, 1 nothing, 2 its pitch curve.
    enum PitchFactorMode : int32_t { kFormant = 0, kNone = 1, kCurve = 2 };

    int32_t voiceType = 0; // 0..8: one, three or four voices
    int32_t voice = 0;     // the voice being laid down
    int32_t kind = 0;      // 1: the grains are resampled to the voice's pitch factor
    bool noResampling = false;
    double harmonizerOffset = 0; // seconds, the effect's "harmonizer time offset"
    std::array<VoiceState, kVoices> voices{};
    std::array<VoiceCurve, kVoices> curves{};
};

// The period of 440 Hz at 44.1 kHz in samples: a curve's pitch factors scale it.
constexpr double kA440Period = 100.2273;

// A voice's pitch factor by the pitch-factor mode at the input position
// `position`; `resample` receives the factor the voice's grains are
// resampled by. Mode 2: -1 where the curve holds no pitch.
double VoicePitchFactor(double& resample, int32_t position, int32_t pitchFactorMode, const MultiVoiceRecord& record,
                        double formantFactor, double auxiliaryFactor);
// The voice's delay in seconds: the harmonizer offset over the voice index.
double VoiceTimeOffset(const MultiVoiceRecord& record);

struct PsolaBlock {
    int32_t outStart = 0;
    int32_t outEnd = 0;
    bool firstCall = false;
    int32_t pitchFactorMode = 0;
    int32_t sampleRate = 44100;
};
// Lays down the period grains of the record's current voice for one block
// into `slot`; false when a grain could not be allocated. Without marks
// nothing is laid down.
bool PsolaVoice(GrainEngine& engine, const FactorSet& factors, const PsolaBlock& block, ProcessSlot& slot,
                MultiVoiceRecord& record, std::span<const PitchMark> marks);
