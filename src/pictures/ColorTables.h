// Colour lookup tables: 256-entry maps of one byte to another for the
// brightness, gamma, compression, contrast and correction effects, applied
// to every colour byte of a 24-bit picture (or per channel).
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>

enum class ColorTableType : int32_t {
    Brightness = 1,  // value -255..255 added
    Gamma = 2,       // value: gamma x 100
    Compression = 4, // value 0..255: the range squeezed towards the middle
    Contrast = 5,    // value -255..255: slope about the middle
    GammaBright = 6, // gamma that keeps the black point
};

class CColorLookupTable {
public:
    // Rebuilds the table; nothing happens when type and parameters are
    // those of the previous call.
    void Build(ColorTableType type, int32_t value, int32_t parameter1 = 0, int32_t parameter2 = 0);
    const BYTE* Table() const { return m_table; }
    // Maps every colour byte of a 24-bit picture row by row.
    void Apply(const BITMAPINFOHEADER* header, BYTE* bits) const;

private:
    BYTE m_table[256] = {};
    int32_t m_key[4] = {-1, 0, 0, 0};
};

// Maps blue, green and red through their own tables.
void ApplyColorTables24(const BITMAPINFOHEADER* header, BYTE* bits, const BYTE* blue, const BYTE* green,
                        const BYTE* red);

// Low and high levels of each channel (blue, green, red): the darkest and
// brightest values once `clip` per mille of the pixels are left out at
// either end.
struct ChannelLevels {
    BYTE low[3];
    BYTE high[3];
};
ChannelLevels AnalyzeHistogram(const BITMAPINFOHEADER* header, const BYTE* bits, int32_t clip = 5);
// Stretches the picture's levels to 0..255: auto exposure with one range
// for all three channels (keeping the colours), auto colour with each
// channel's own range (removing a cast).
void ApplyAutoCorrection(const BITMAPINFOHEADER* header, BYTE* bits, bool autoExposure, bool autoColor,
                         const ChannelLevels& levels);
// White balance towards a reference colour (0x00BBGGRR) that should be
// white: the reference becomes a grey of its own mean level, 0xF0F0F0 and
// every other grey change nothing.
void ApplyWhiteBalance(const BITMAPINFOHEADER* header, BYTE* bits, uint32_t reference);
