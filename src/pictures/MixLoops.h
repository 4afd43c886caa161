// The pixel loops the mixes spend their time in, twice: plain scalar loops
// that state each formula per channel, and vector loops (contiguous,
// branch-free, compiled for the wider instruction sets) that give exactly
// the same bytes. Weights are 8.8 levels (256 full); alpha bytes 255 opaque.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

#include <cstdint>
#include <vector>

// Whether the vector loops run ("usekatmai" of section "system", default on).
bool SimdMixEnabled();
void SetSimdMixEnabled(bool on);

// The span of a row of alpha bytes that holds every non-zero one: [first,
// end), empty when the row has none. Eight bytes are tested at a time.
void OpaqueSpan(const BYTE* alpha, int32_t pixels, int32_t* first, int32_t* end);

// The OpaqueSpan of one row of an alpha plane, [first, end) in its columns.
struct AlphaRowSpan {
    int32_t first = 0, end = 0;
};
// The span of every row of an 8-bit plane, by DibRowAddress row: found once
// for a picture that is mixed again and again (a title rolling over the
// video), so that each mix skips its empty rows and transparent ends without
// reading them. Empty for a plane that is not 8-bit.
std::vector<AlphaRowSpan> FindAlphaRowSpans(const BITMAPINFOHEADER* alpha, const BYTE* bits);

// Straight alpha over `pixels` 24-bit pixels with weight J = weight x 65536 / 255:
// d = (J a s + (2^24 - J a) d + 2^23) >> 24.
void ScalarAlphaBlend24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels, uint32_t weight);
void VectorAlphaBlend24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels, uint32_t weight);
// The same over a row of `pixels` whose alpha is 0 outside [first, end), a
// span known beforehand: only the span is read and mixed.
void VectorAlphaBlend24Span(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t first, int32_t end,
                            uint32_t weight);
// Premultiplied alpha: d = min(255, s + (d (2^24 - C a) >> 24)),
// C = weight x 65536 / 255. A colour above its alpha saturates rather than
// wrapping a bright pixel round to a dark one.
void ScalarAlphaBlendPremultiplied24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels,
                                     uint32_t weight);
void VectorAlphaBlendPremultiplied24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels,
                                     uint32_t weight);
// d = min(255, d + s) over bytes.
void ScalarAddSaturate(BYTE* destination, const BYTE* source, int32_t bytes);
void VectorAddSaturate(BYTE* destination, const BYTE* source, int32_t bytes);
// d = (s x sourceVolume + d x destinationVolume) >> 8 over bytes.
void ScalarCrossFade(BYTE* destination, const BYTE* source, int32_t bytes, uint32_t destinationVolume,
                     uint32_t sourceVolume);
void VectorCrossFade(BYTE* destination, const BYTE* source, int32_t bytes, uint32_t destinationVolume,
                     uint32_t sourceVolume);
// b = (b x level + 128) >> 8 when rounding up, else (b x level + 127) >> 8.
void ScalarFade(BYTE* bits, int32_t bytes, uint32_t level, bool roundUp);
void VectorFade(BYTE* bits, int32_t bytes, uint32_t level, bool roundUp);
