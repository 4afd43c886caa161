// Small loops between the sample layouts of files and devices (interleaved
// and separate channels; 8, 16 and 24 bits; byte orders; signed and unsigned
// bytes; float) and the peak measurements of the level meters. Every
// conversion of a float to an integer saturates: full scale never wraps to
// the opposite sign.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

// What these loops need of the audio engine, installed by the engine at
// start-up. Unset members answer: sample type 1, dither off, no noise
// table, plain rounding from float to 16 bits.
struct AudioFormatLink {
    int (*sampleType)(); // 1: 16-bit integer samples, 2: 32-bit float (full scale 1.0)
    int (*ditherMode)(); // 1: dither off, 2 rectangular, higher triangular
    const float* (*ditherNoiseTable)(int* entries);
    void (*floatToShortDithered)(int16_t* target, const float* source, int count);
};
void SetAudioFormatLink(const AudioFormatLink& link);
int GetAudioSampleType();

// Splitting and interleaving. n counts frames unless said otherwise.
void SplitStereo8(const BYTE* source, BYTE* left, BYTE* right, int frames);
void SplitStereo8Sign(const BYTE* source, BYTE* left, BYTE* right, int frames); // + 128
void InterleaveStereo8(const BYTE* left, const BYTE* right, BYTE* target, int frames);
void InterleaveStereo8Sign(const BYTE* left, const BYTE* right, BYTE* target, int frames);
void SplitStereo16(const int16_t* source, int16_t* left, int16_t* right, int frames);
// values: 16-bit values of the interleaved side; each byte-swapped.
void SplitStereo16Swap(const int16_t* source, int16_t* left, int16_t* right, int values);
void InterleaveStereo16Swap(const int16_t* left, const int16_t* right, int16_t* target, int values);
// In place: interleaved 16-bit stereo becomes frames mono values.
void StereoToMonoLeft(int16_t* buffer, int frames);
void StereoToMonoRight(int16_t* buffer, int frames);
void StereoToMonoMix(int16_t* buffer, int frames); // (left + right) >> 1, arithmetic
void ToggleSign8(BYTE* buffer, int bytes);
void SwapBytes16(void* buffer, int bytes);
void Copy16(int16_t* target, const int16_t* source, int values);

// 24-bit and float. Packed 24-bit samples are three little-endian bytes.
// bytes: of the 16-bit input (bytes / 2 samples), written as value << 8.
void Mono16To24(BYTE* target, const int16_t* source, int bytes);
// bytes: of the 16-bit stereo input (bytes / 4 frames).
void Stereo16To24Split(const int16_t* source, BYTE* left, BYTE* right, int bytes);
// bytes: of the packed 24-bit stereo input (bytes / 6 frames).
void SplitStereo24(const BYTE* source, BYTE* left, BYTE* right, int bytes);
// The buffer of bytes holds bytes / 4 packed 24-bit samples from byte
// bytes / 4 on; they become bytes / 4 floats from the start (8,388,607 is
// 1.0, -8,388,608 one step beyond -1.0).
void Convert24ToFloatInPlace(void* buffer, int bytes);
// count samples from the given sample indices: float * 8,388,607 (plus
// dither noise unless dither is off), rounded, held to -8,388,608 ...
// 8,388,352.
void FloatTo24(BYTE* target, const float* source, int targetIndex, int sourceIndex, int count);
// bytes: of the float input (bytes / 4 samples).
void ConvertFloatTo24(BYTE* target, const float* source, int bytes);
void ConvertFloatTo16(int16_t* target, const float* source, int count);

// Channel silence and peaks. The stride is in bytes of the 16-bit layout;
// with float samples the index counts 4-byte steps and the stride doubles.
void SilenceChannel(void* buffer, int channel, int frames, int stride);
// Peaks in 16-bit units, accumulated over the incoming values. Sample type
// 1: the left peak is answered; type 2: the right one; null buffer: 0.
int GetStereoPeak(const void* buffer, int frames, int* leftPeak, int* rightPeak, int extraStride);
// extraStride: bytes from the right sample to the next frame (2 for plain
// interleaved stereo). Answers the left peak.
int GetStereoPeak16Accumulate(const void* buffer, int frames, int* leftPeak, int* rightPeak, int extraStride);
// Interleaved float stereo; fewer than 2 frames leave the peaks unchanged.
void GetStereoPeakFloat(const float* buffer, int frames, int* leftPeak, int* rightPeak);
// A minimum of -32768 answers 32767; an empty buffer 0.
int GetMonoPeak16(const int16_t* buffer, int count);
// values: 16-bit values (values / 2 frames); zeros for an empty buffer.
void MinMaxStereo16(const int16_t* buffer, int values, int* leftMax, int* leftMin, int* rightMax, int* rightMin);
void GetStereoPeak16(const int16_t* buffer, int values, int* leftPeak, int* rightPeak);
// halfBytes: half the byte count of the packed 24-bit stereo buffer; the
// top 16 bits of each sample count. An empty buffer gives 0.
void GetStereoPeak24(const BYTE* buffer, int halfBytes, int* leftPeak, int* rightPeak);
