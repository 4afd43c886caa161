// Kernels that move paged sample data with virtual sample pointers: span
// copies inside or between samples (block edits, processed copies), a
// resampler by linear interpolation and a time-stretch by splicing with
// crossfades. Positions and counts are elements (frame x channels). Each
// kernel has an 8-bit and a 16-bit variant that differ only in the element
// type.
#pragma once

#include "platform/win32/Types.h"

#include <cstdint>

struct ProjektInfo;
struct SampleInfo;
struct VPointer;

// Copy towards lower or equal positions (safe within one sample when
// to <= from), then the overview levels with positions / 128. The last
// target handled; null when the target lacks an overview level the source
// has.
SampleInfo* CopySampleMem(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId);
// The same copying from the last element backwards (safe when to >= from).
SampleInfo* CopySampleMemUp(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count,
                            UINT textId);
void CopySampleMemDownByte(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count,
                           UINT textId);
void CopySampleMemDownShort(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count,
                            UINT textId);
void CopySampleMemUpByte(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId);
void CopySampleMemUpShort(SampleInfo* source, SampleInfo* target, int64_t from, int64_t to, int64_t count, UINT textId);
// Frames of every sample pair in list order (channels of the source's
// first sample). Always 1.
int CopyTracksRange(ProjektInfo* source, ProjektInfo* target, int64_t from, int64_t count, int64_t to, UINT textId);

// Resampling to `factor` times the length: output frame k is interpolated
// at source frame (k + 1) / factor; the target's size gives the length.
// A cancel of the progress display stops it early with g_nRunFlag 0.
void ResampleShort(SampleInfo* source, SampleInfo* target, double factor);
void ResampleByte(SampleInfo* source, SampleInfo* target, double factor);
// Samples of more than 16 bits, held as floats.
void ResampleFloat(SampleInfo* source, SampleInfo* target, double factor);

// out = A fading out, B fading in, over n elements.
void CrossfadeShort(VPointer* a, VPointer* b, VPointer* out, int64_t n);
void CrossfadeByte(VPointer* a, VPointer* b, VPointer* out, int64_t n);

// Time-stretch without pitch change by splices of 1000 frames with
// crossfades; factor = target length / source length, above 250 nothing.
constexpr int32_t SPLICE_FRAMES = 1000;
void SpliceStretchShort(SampleInfo* source, SampleInfo* target, double factor);
void SpliceStretchByte(SampleInfo* source, SampleInfo* target, double factor);
