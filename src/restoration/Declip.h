// Declipping: each channel is followed sample by sample; a run of samples
// beyond the clipping level with one sign is collected until the signal
// leaves the level monotonically, its shape decides whether it is real
// clipping, and a cubic curve through two samples before and two after the
// run replaces it in the output ring, before the run's samples leave the
// delay line. Sample values are floats in 16-bit units (full scale 32768).
#pragma once

#include "restoration/DeclipRing.h"
#include "restoration/Limiter.h"

#include <cstdint>

constexpr int kDeclipRunLength = 1000;
constexpr int kDeclipMaxWindow = 10;

// ClipTracker::state
constexpr int32_t kTrackerIdle = 0;
constexpr int32_t kTrackerRunStarted = 1;
constexpr int32_t kTrackerCollecting = 2;

struct ClipTracker {
    int32_t state;
    int32_t startPos, endPos; // in the channel's sample count
    int32_t runCount;
    float last; // while idle the sample before the current one
    float endSample;
    float prev2, prev3; // the two samples before last
    int32_t position;   // the channel's sample count
    int32_t fill;       // values in the run buffer
    float lastSample;
};

struct DeclipState {
    ClipTracker trackerLeft, trackerRight;
    float runRight[kDeclipRunLength], runLeft[kDeclipRunLength];
    // Each tracker's monotony window: the last smoothWindow + 1 values.
    float windowRight[kDeclipMaxWindow + 1], windowLeft[kDeclipMaxWindow + 1];
    float curve[kDeclipRunLength];
    float clipLevel; // 16-bit units
    float clipLevelDb;
    int32_t smoothWindow; // the length of the monotony window
    int32_t minRun;       // clipped samples that confirm a run
    float outputLevelDb;
    int32_t detectMode; // 0 every run, 1 and 2 stricter shape tests
    int32_t limiterOn;
    DynamicsRecord limiter;
    int32_t previewLength, limiterLookAhead, delayLength;
};

// Runs the trackers over `frames` frames from the input ring into the
// output ring: interleaved pairs through the left and right trackers, mono
// data through the left one alone.
void DeclipChannelBlock(SampleRing& input, SampleRing& output, int32_t frames, DeclipState& state, bool reset,
                        bool mono, float gain);
// The shape tests of a finished run of `length` samples (testA: detect
// mode 2, testB: modes 1 and 2): whether it looks flat at its peak, as
// clipping does, rather than a natural peak above the level. Without a
// test every run counts.
bool RunLooksClipped(const float* run, int fill, int32_t length, float level, bool testA, bool testB);
// Whether the window of `length` + 1 values ending in `sample` leaves the
// level monotonically for a run on the side of `previous`; when not, the
// window moves on by one value.
bool IsMonotonic(float sample, float previous, float* window, int length);
// values[0 .. count - 1] on the cubic through the four points (Newton's form).
void CubicThrough(float* values, int count, float x0, float y0, float x1, float y1, float x2, float y2, float x3,
                  float y3);
