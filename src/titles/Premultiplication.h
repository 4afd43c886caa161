// Removing the background from a rendered title: text drawn with soft
// edges onto a background B holds at an edge of coverage a the mix
// c = (t a + B (255 - a)) / 255; solving it for t in every pixel gives the
// colour the title's own alpha then mixes over the video without a fringe.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

// A buffer of the accounted allocator that keeps its block for reuse.
struct UnpremultiplyTableHolder {
    BYTE* buffer = nullptr;
    LONG size = 0;
    UnpremultiplyTableHolder() = default;
    ~UnpremultiplyTableHolder();
    UnpremultiplyTableHolder(const UnpremultiplyTableHolder&) = delete;
    UnpremultiplyTableHolder& operator=(const UnpremultiplyTableHolder&) = delete;
};

// 256 rows of 256 entries: row c, column a holds the text colour for the
// mix c at coverage a over grey level `level`. Null without memory.
constexpr LONG kUnpremultiplyTableSize = 65536;
BYTE* BuildUnpremultiplyTable(int level, UnpremultiplyTableHolder* holder);

// The vector loops of the table's work this processor runs, widest first.
// Each solves the leading pixels of a row over grey `level` exactly as the
// table does and answers how many it did; the table does the rest.
using UnpremultiplyRowLoop = int32_t (*)(BYTE* colour, const BYTE* alpha, int32_t width, int level);
std::vector<UnpremultiplyRowLoop> UnpremultiplyRowLoops();

// Solves every pixel of a 24-bit picture for its text colour over
// `background`, through the 8-bit alpha plane of its size. 1 when done, 0
// for unusable bitmaps. Pixels without coverage become black.
int RemovePremultiplication(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                            const BYTE* alphaBits, COLORREF background);
// The same computed directly; pixels of coverage 0 or 255 stay as they are.
bool RemovePremultiplicationSlow(const BITMAPINFOHEADER* colour, BYTE* colourBits, const BITMAPINFOHEADER* alpha,
                                 const BYTE* alphaBits, COLORREF background);
