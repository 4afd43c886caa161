// The pixel loops the mixes spend their time in, twice: plain scalar loops
// that state each formula per channel, and vector loops (contiguous,
// branch-free, compiled for the wider instruction sets) that give exactly
// the same bytes. Weights are 8.8 levels (256 full); alpha bytes 255 opaque.
#pragma once

#include "platform/gdi/GdiTypes.h"
#include "platform/win32/Types.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether the vector loops run ("usekatmai" of section "system", default on).
bool SimdMixEnabled();
void SetSimdMixEnabled(bool on);

// The span of a row of alpha bytes that holds every non-zero one: [first,
// end), empty when the row has none. Eight bytes are tested at a time.
void OpaqueSpan(const BYTE* alpha, int32_t pixels, int32_t* first, int32_t* end);

// The parts of the rows of an 8-bit alpha plane that hold alpha, found in
// blocks of sixteen pixels from column 0 (the last block of a row may be
// shorter): runs to copy (blocks all of alpha 255, four or more) and runs to
// mix, the empty blocks between them left out. A run to mix may take in
// short opaque runs and single empty blocks: at full weight the mix gives
// their bytes as copying or leaving them would. Found once for a picture
// that is mixed again and again (a title rolling over the video), so that
// each mix neither reads nor tests the empty blocks, and copies or mixes the
// others without testing them.
// With the picture's colour plane, a run whose pixels with alpha are all of
// one colour keeps it: the mix need not read the run's colour bytes.
struct AlphaRun {
    int32_t first = 0, end = 0; // columns [first, end)
    bool opaque = false;
    bool plain = false;
    BYTE colour[3] = {}; // of a plain run, in the picture's byte order
};
// The same rows cut into vectors of 32 colour bytes from each row's start,
// over the row's whole groups of 32 pixels, for a mix of whole rows at full
// weight: a vector whose bytes all have alpha 255 is copied, one with other
// alpha is mixed and one without any left out, none of them tested or cut
// by runs as it is mixed. The pixels past the last whole group are mixed
// through the runs. A vector whose pixels with alpha are all of one colour
// takes that colour's bytes from `colours` instead of reading the picture.
struct AlphaVector {
    static constexpr uint16_t kNoColour = 0xFFFF;
    uint16_t byte = 0;           // bytes [byte, byte + 32) of its row
    uint16_t colour = kNoColour; // its bytes at 32 colour in `colours`
};
// The alpha of each byte of a vector to mix, read as one.
struct alignas(32) AlphaVectorBytes {
    BYTE alpha[32];
};
struct AlphaRowRuns {
    std::vector<AlphaRun> runs;
    // The runs of row y (by DibRowAddress row) are [rowFirst[y], rowFirst[y + 1]).
    std::vector<uint32_t> rowFirst;
    // Row y's vectors to mix are [mixedFirst[y], mixedFirst[y + 1]), their
    // alphas beside them in mixedAlphas, and to copy [copiedFirst[y],
    // copiedFirst[y + 1]); they cover pixels [0, vectorPixels).
    std::vector<AlphaVector> mixed, copied;
    std::vector<AlphaVectorBytes> mixedAlphas;
    std::vector<uint32_t> mixedFirst, copiedFirst;
    std::vector<BYTE> colours; // per colour, its bytes as they fall in each of a group's three vectors
    int32_t vectorPixels = 0;
    int32_t Rows() const { return rowFirst.empty() ? 0 : static_cast<int32_t>(rowFirst.size()) - 1; }
};
// Empty (no rows) for a plane that is not 8-bit. The colour plane, when
// given, is 24-bit and of the alpha plane's size.
AlphaRowRuns FindAlphaRowRuns(const BITMAPINFOHEADER* alpha, const BYTE* bits, const BITMAPINFOHEADER* colour = nullptr,
                              const BYTE* colourBits = nullptr);

// Straight alpha over `pixels` 24-bit pixels with weight J = weight x 65536 / 255:
// d = (J a s + (2^24 - J a) d + 2^23) >> 24.
void ScalarAlphaBlend24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels, uint32_t weight);
void VectorAlphaBlend24(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t pixels, uint32_t weight);
// The same over a row of `pixels` whose alpha is 0 outside [first, end), a
// span known beforehand: only the span is read and mixed.
void VectorAlphaBlend24Span(BYTE* destination, const BYTE* source, const BYTE* alpha, int32_t first, int32_t end,
                            uint32_t weight);
// The same over the part [column, column + pixels) of a plane row whose
// alpha lies in `count` runs (FindAlphaRowRuns); the pointers address the
// part's first pixel.
void VectorAlphaBlend24Runs(BYTE* destination, const BYTE* source, const BYTE* alpha, const AlphaRun* runs,
                            size_t count, int32_t column, int32_t pixels, uint32_t weight);
// The same over the whole of `rows` rows of the plane of `runs`, `pixels`
// wide, at full weight, through their vectors where they have them: from
// row `row` up to row `row - rows + 1`, the pointers addressing row `row`
// and stepping by the given bytes from one row to the next.
void VectorAlphaBlend24Rows(BYTE* destination, ptrdiff_t destinationStep, const BYTE* source, ptrdiff_t sourceStep,
                            const BYTE* alpha, ptrdiff_t alphaStep, const AlphaRowRuns& runs, int32_t row, int32_t rows,
                            int32_t pixels);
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
