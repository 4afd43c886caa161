// The built-in stereo reverb of the two effect buses: twelve damped
// feedback combs (six a channel) and four allpasses (two a channel), whose
// delay lengths follow from a room size and whose feedback gains make every
// comb decay by 60 dB in the reverb time.
#pragma once

#include <cstdint>

struct ProjektInfo;

struct BusReverb {
    int32_t lengths[16];  // 0-5 left combs, 6-11 right combs, 12-13 left allpasses, 14-15 right
    float gains[16];      // the first twelve are used
    float* memory;        // all 16 lines one after the other
    int32_t memoryLength; // floats
    float damp[16];
    int32_t positions[16];
    float roomSize;   // ms, 0..50 (negative becomes 1.0)
    float reverbTime; // ms, 20..10000
    float dry;        // written by every processing call
    float crossMix;
    float damping;
    float allpassGain;
};

void InitBusReverb(ProjektInfo* project, BusReverb* reverb);

// The four values a user sets; the mixer reads them while it plays, so they
// are read and changed under the reverb's lock.
struct BusReverbValues {
    float roomSize;
    float reverbTime;
    float dry;
    float damping;
};
BusReverbValues GetBusReverbValues(const BusReverb* reverb);
// Takes the values and sets the reverb up again for the project.
void SetBusReverbValues(ProjektInfo* project, BusReverb* reverb, const BusReverbValues& values);
void FreeBusReverb(BusReverb* reverb);
// dryValue 0..32767 (32767: no dry signal); valueCount: floats of all channels.
void BusReverbFloat(BusReverb* reverb, int dryValue, float* buffer, int valueCount, int channels, bool monoFlag);
