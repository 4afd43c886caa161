// The small loops through which sample data changes form: widening and
// narrowing between 8-bit, 16-bit, 24-bit and float samples, mono and
// stereo, interleaved and split channels; the dithered conversion of the
// float mix to 16-bit device samples; the 16-bit and float kernels that add
// or store a block into a stereo buffer with a balance, a fixed gain or a
// gain ramp; and the linear-interpolation resamplers of the recording.
//
// Counts are values (samples of all channels) unless a name says frames or
// bytes. Every float-to-integer conversion saturates.
#pragma once

#include <cstdint>

// Program-wide clip counters (left, right) of the 16-bit kernels and of the
// track and master stages; the scratch counter takes the clips of
// ScaleSamples until a caller moves them to a side.
extern int32_t g_ClipCountLeft;
extern int32_t g_ClipCountRight;
extern int32_t g_ClipCountScratch;
void ResetClipCounters();

// Dither: mode 1 none, 2 rectangular, 3 and above triangular; the amplitude
// exponent A scales the noise by 2^A.
constexpr int DITHER_TABLE_SIZE = 80000;
void BuildDitherTable(int mode, double amplitudeExponent);
// From SampleBase (mode 3 and exponent 0 without an engine record).
void BuildDitherTable();
int GetDitherMode();
const float* GetDitherTable();
// The uniform generator of 0..32767 that feeds the dither.
int DitherRand();
void SeedDitherRand(uint32_t seed);

// Format conversion. "In place" kernels run from the end so that the wider
// output never overwrites unread input.
void MonoToStereo16(int16_t* buffer, int count);
void MonoToStereo32(float* buffer, int count);
void Widen8To16(int16_t* target, const uint8_t* source, int count, int shift, bool unsignedData);
void CopyFloats(float* target, const float* source, int count);
void ConvertFloatToShortDithered(int16_t* target, const float* source, int count);
void ConvertShortToFloat(void* buffer, int count);
void ShortToFloat(float* target, const int16_t* source, int count);
void SplitStereo16ToFloat(float* left, float* right, const int16_t* source, int frames);
void Byte8ToFloat(float* target, const uint8_t* source, int count, bool unsignedData);
void SplitStereo24ToFloat(float* left, float* right, const uint8_t* source, int bytes);
void Packed24ToFloat(float* target, const uint8_t* source, int bytes);
void Packed24To16(int16_t* target, const uint8_t* source, int bytes);
void InterleaveStereo16(const int16_t* left, const int16_t* right, int16_t* target, int bytes, int ignored = 0);
void DeinterleaveStereo16(const int16_t* source, int16_t* left, int16_t* right, int bytes);
// float -> 16 bit, rounded to nearest and saturated (no dither).
int16_t FloatToShortSaturated(float scaledValue);

// 16-bit mix kernels. Gains: Q16.16 for RampGain16/ApplyGain16, Q15 for the
// balance ramps. Balance: 0 centre, -32768 fully left, 32767 fully right.
void RampGain16(int16_t* values, int count, int32_t from, int32_t to);
void ApplyGain16(int16_t* values, int count, int32_t gain);
void AddStereo16(const int16_t* source, int16_t* target, int values, int balance, int shift, bool store);
void AddMonoToStereo16(const int16_t* source, int16_t* target, int values, int balance, int shift, bool store);

// Float mix kernels of the same shapes.
void AddStereoFloat(const float* source, float* target, int values, int balance, bool store);
void AddMonoToStereoFloat(const float* source, float* target, int values, int balance);

// Rate converters: linear interpolation with a 16.16 phase step of
// ratio x 65536 (truncated). The state carries the phase and the previous
// frame so that consecutive calls continue seamlessly.
struct ResampleState {
    uint32_t phase = 0;
    int32_t previous[2] = {0, 0};
};
extern ResampleState g_Resample16State;
extern ResampleState g_Resample24State;
// count / 2 output frames (stereo) or values (mono); returns the source
// frames consumed.
int Resample16(ResampleState& state, int16_t* target, const int16_t* source, int count, double ratio, int channels);
int Resample16(int16_t* target, const int16_t* source, int count, double ratio, int channels);
// Packed 24-bit stereo, count / 2 output frames; returns source frames.
int Resample24(ResampleState& state, uint8_t* target, const uint8_t* source, int count, double ratio, int channels);
int Resample24(uint8_t* target, const uint8_t* source, int count, double ratio, int channels);

// Called by the 16-bit mix of volume and balance curves (not built yet).
void ApplyGainRamp16(int16_t* values, int count, int32_t from, int32_t to, int32_t factor);
// channel 0 ramps the left gain, 1 the right gain, from Q15 gainFrom to gainTo.
void AddStereo16Ramp(const int16_t* source, int16_t* target, int values, int channel, int32_t gainFrom, int32_t gainTo,
                     int shift, bool store);
void AddMonoToStereo16Ramp(const int16_t* source, int16_t* target, int values, int channel, int32_t gainFrom,
                           int32_t gainTo, int shift, bool store);
