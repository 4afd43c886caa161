/*
 * Corrects 24-bit bitmaps in place by replacing each channel byte through a 256-entry table.
 * Lookup tables, automatic correction and white balance differ only in how they fill their tables;
 * all end in ApplyColorTables24, which picks a vector or a plain loop with equal results.
 * AnalyzeHistogram supplies the channel levels that ApplyAutoCorrection stretches, so it has to
 * run before the pixels are changed. Channel arrays are ordered blue, green, red, as the bytes
 * lie.
 */
#include "pictures/ColorTables.h"

#include "platform/win32/Vectorise.h"
#include "pictures/DibToolkit.h"

#include <algorithm>
#include <cstring>
#include <cmath>

#if defined(TEV_AVX2_DISPATCH)
#include <immintrin.h>
#endif

namespace {
BYTE Clamp(double v) { return static_cast<BYTE>(std::clamp(std::lround(v), 0L, 255L)); }
} // namespace

void CColorLookupTable::Build(ColorTableType type, int32_t value, int32_t parameter1, int32_t parameter2)
{
    const int32_t key[4] = {static_cast<int32_t>(type), value, parameter1, parameter2};
    // The arguments of the last build are kept, so repeating a call with the same ones costs no
    // recalculation.
    if (std::equal(key, key + 4, m_key))
        return;
    std::copy(key, key + 4, m_key);
    for (int i = 0; i < 256; ++i) {
        double v = i;
        // Each formula may leave 0..255 and is clamped afterwards. Brightness 20 takes 250 to 255;
        // gamma 200 lifts 64 to 128, and a gamma below 1 counts as 1. Compression 255 flattens
        // everything to 128 while 0 changes nothing; contrast 256 doubles the distance from 128,
        // so 160 becomes 192.
        switch (type) {
        case ColorTableType::Brightness: v = i + value; break;
        case ColorTableType::Gamma:
        case ColorTableType::GammaBright: v = 255.0 * std::pow(i / 255.0, 100.0 / std::max(1, value)); break;
        case ColorTableType::Compression: v = 128 + (i - 128) * (255 - std::clamp(value, 0, 255)) / 255.0; break;
        case ColorTableType::Contrast: v = 128 + (i - 128) * (256.0 + value) / 256.0; break;
        }
        m_table[i] = Clamp(v);
    }
}

void CColorLookupTable::Apply(const BITMAPINFOHEADER* header, BYTE* bits) const
{
    ApplyColorTables24(header, bits, m_table, m_table, m_table);
}

namespace {

// The tables as three 256-byte copies: the compiler need not reread a table
// after each write.
struct ChannelTables {
    BYTE t[3][256];
};

// Maps the pixels from `from` up to but not including `to`. It serves whole rows in the plain loop
// and the leftover pixels in the vector one.
void MapPixels(BYTE* p, int32_t from, int32_t to, const ChannelTables& tables)
{
    const BYTE *b = tables.t[0], *g = tables.t[1], *r = tables.t[2];
    for (int32_t x = from; x < to; ++x) {
        BYTE* q = p + 3 * x;
        const BYTE q0 = b[q[0]], q1 = g[q[1]], q2 = r[q[2]];
        q[0] = q0, q[1] = q1, q[2] = q2;
    }
}

#if defined(TEV_AVX2_DISPATCH)
struct WideTable {
    __m512i q[4]; // entries 0-63, 64-127, 128-191, 192-255
};

// 64 lookups at once: two 128-entry permutes, each byte's top bit choosing
// between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline __m512i Lookup64(const WideTable& t, __m512i x)
{
    // The permute uses the low seven bits of each byte and ignores the top one. Byte 200 has low
    // bits 72, which select entry 72 of the upper half, that is entry 200; its set top bit then
    // makes the blend take `high`.
    const __m512i low = _mm512_permutex2var_epi8(t.q[0], x, t.q[1]);
    const __m512i high = _mm512_permutex2var_epi8(t.q[2], x, t.q[3]);
    return _mm512_mask_blend_epi8(_mm512_movepi8_mask(x), low, high);
}

// A byte's channel repeats every three bytes, so rows are mapped in groups
// of 192 bytes (three blocks of 64) that share one set of channel masks;
// the rest of a row goes pixel by pixel.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void MapPictureWide(const BITMAPINFOHEADER* header, BYTE* bits,
                                                                           const ChannelTables& tables)
{
    WideTable t[3];
    for (int c = 0; c < 3; ++c)
        for (int q = 0; q < 4; ++q)
            t[c].q[q] = _mm512_loadu_si512(tables.t[c] + 64 * q);
    __mmask64 masks[3][3] = {}; // [block][channel]
    // 64 is not a multiple of 3, so each block starts on another channel: block 0 with blue, block
    // 1 with green, block 2 with red. After 192 bytes the pattern repeats.
    for (int i = 0; i < 192; ++i)
        masks[i / 64][i % 3] |= __mmask64{1} << (i % 64);
    // With three equal tables the channel does not matter, and one lookup per block replaces
    // three. CColorLookupTable::Apply always takes this shortcut.
    const bool one = std::memcmp(tables.t[0], tables.t[1], 256) == 0 && std::memcmp(tables.t[0], tables.t[2], 256) == 0;
    const int32_t groups = header->biWidth / 64; // 64 pixels fill one group
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        BYTE* p = DibRowAddress(header, bits, y);
        if (!p)
            return;
        for (int32_t g = 0; g < groups; ++g)
            for (int b = 0; b < 3; ++b) {
                BYTE* q = p + 192 * g + 64 * b;
                const __m512i x = _mm512_loadu_si512(q);
                // Starts with the blue table for all 64 bytes; the masks then put the green and
                // red results over the bytes of those channels.
                __m512i m = Lookup64(t[0], x);
                if (!one)
                    for (int c = 1; c < 3; ++c)
                        m = _mm512_mask_mov_epi8(m, masks[b][c], Lookup64(t[c], x));
                _mm512_storeu_si512(q, m);
            }
        // A width of 720 makes 11 groups, or 704 pixels, and leaves 16 for this call. The padding
        // at the row's end is not touched.
        MapPixels(p, 64 * groups, header->biWidth, tables);
    }
}
#endif

} // namespace

void ApplyColorTables24(const BITMAPINFOHEADER* header, BYTE* bits, const BYTE* blue, const BYTE* green,
                        const BYTE* red)
{
    if (!header || !bits || header->biBitCount != 24)
        return;
    ChannelTables tables;
    std::memcpy(tables.t[0], blue, 256);
    std::memcpy(tables.t[1], green, 256);
    std::memcpy(tables.t[2], red, 256);
#if defined(TEV_AVX2_DISPATCH)
    // The processor is asked once, on the first call; without these instruction sets the plain
    // loop below does the work.
    static const bool wide = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
    if (wide) {
        MapPictureWide(header, bits, tables);
        return;
    }
#endif
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        BYTE* p = DibRowAddress(header, bits, y);
        if (!p)
            return;
        MapPixels(p, 0, header->biWidth, tables);
    }
}

ChannelLevels AnalyzeHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int32_t clip)
{
    ChannelLevels levels{{0, 0, 0}, {255, 255, 255}};
    if (!header || !bits || header->biBitCount != 24)
        return levels;
    uint32_t histogram[3][256] = {};
    for (int32_t y = 0; y < DibHeight(header); ++y) {
        const BYTE* p = DibRowAddress(header, bits, y);
        for (int32_t x = 0; x < header->biWidth; ++x, p += 3)
            ++histogram[0][p[0]], ++histogram[1][p[1]], ++histogram[2][p[2]];
    }
    const uint64_t pixels = static_cast<uint64_t>(header->biWidth) * DibHeight(header);
    // The share is in thousandths for each end. Its limit of 499 keeps both cuts together below
    // the whole picture, so the low level cannot pass the high one.
    const uint64_t cut = pixels * static_cast<uint64_t>(std::clamp(clip, 0, 499)) / 1000;
    for (int c = 0; c < 3; ++c) {
        uint64_t seen = 0;
        int low = 0, high = 255;
        // The level's pixels are added before the test, so the loop stops on the first level that
        // takes the sum above the cut. With 1000 pixels and a clip of 10, levels holding up to 10
        // pixels together are passed over.
        while (low < 255 && (seen += histogram[c][low]) <= cut)
            ++low;
        seen = 0;
        while (high > 0 && (seen += histogram[c][high]) <= cut)
            --high;
        levels.low[c] = static_cast<BYTE>(low);
        // In a picture without pixels the loops run to 255 and 0; the maximum makes both levels
        // 255, which StretchTable turns into an unchanged picture.
        levels.high[c] = static_cast<BYTE>(std::max(low, high));
    }
    return levels;
}

namespace {
// Spreads low..high over 0..255: for 50 and 200, level 125 becomes 128, and levels outside go to 0
// or 255. An empty range gives the identity table instead of dividing by zero.
void StretchTable(BYTE* table, int low, int high)
{
    for (int i = 0; i < 256; ++i)
        table[i] = high > low ? Clamp((i - low) * 255.0 / (high - low)) : static_cast<BYTE>(i);
}
} // namespace

void ApplyAutoCorrection(const BITMAPINFOHEADER* header, BYTE* bits, bool autoExposure, bool autoColor,
                         const ChannelLevels& levels)
{
    if (!autoExposure && !autoColor)
        return;
    BYTE tables[3][256];
    // Exposure alone stretches all channels over one common range, from the lowest low to the
    // highest high, so they share one table. Colour correction gives each channel its own range
    // and takes precedence when both are set.
    const int low = std::min({levels.low[0], levels.low[1], levels.low[2]});
    const int high = std::max({levels.high[0], levels.high[1], levels.high[2]});
    for (int c = 0; c < 3; ++c)
        StretchTable(tables[c], autoColor ? levels.low[c] : low, autoColor ? levels.high[c] : high);
    ApplyColorTables24(header, bits, tables[0], tables[1], tables[2]);
}

void ApplyWhiteBalance(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t reference)
{
    // Each channel is scaled so that the reference comes out grey at its own
    // mean level; a dark channel of the reference counts as 1 to stay finite.
    const int red = std::max<int>(1, reference & 0xFF), green = std::max<int>(1, reference >> 8 & 0xFF),
              blue = std::max<int>(1, reference >> 16 & 0xFF);
    // A reference of red 200, green 100 and blue 150 has mean 150, and all three of its channels
    // map to 150. Green is then scaled by 1.5, so its levels from 170 upwards end at 255.
    const double mean = (red + green + blue) / 3.0;
    BYTE blueTable[256], greenTable[256], redTable[256];
    for (int i = 0; i < 256; ++i) {
        blueTable[i] = Clamp(i * mean / blue);
        greenTable[i] = Clamp(i * mean / green);
        redTable[i] = Clamp(i * mean / red);
    }
    ApplyColorTables24(header, bits, blueTable, greenTable, redTable);
}
