// A part of a 24-bit picture scaled by nearest pixels, as StretchCopyBitmap
// picks them, and read out row by row as 32-bit words (B, G, R and a zero
// fourth byte): scaled rows can go straight into a 32-bit surface, with no
// picture of the scaled size between.
#pragma once

#include "platform/gdi/GdiTypes.h"

#include <cstdint>
#include <vector>

// 16 columns whose source pixels lie within 128 bytes of a row: the first
// one's byte (-1: column by column) and the byte permute's indices.
struct NearestRows24To32Group {
    int32_t base = -1;
    BYTE index[64] = {};
};

class NearestRows24To32 {
public:
    // `part` of the picture `source` over `size` pixels; a picture of
    // another depth or an empty part or size shows black. Without `vectors`
    // every column is read one by one, whatever the processor offers.
    NearestRows24To32(const BITMAPINFOHEADER* source, const RECT& part, SIZE size, bool vectors = true);

    // Columns x .. x + count - 1 of the scaled row y, read from the
    // picture's pixels; black where the part reaches past the picture.
    // With `kept` the same words go there too, in the same pass.
    void Row(uint32_t* out, const BYTE* bits, int x, int y, int count, uint32_t* kept = nullptr) const;

private:
    const BITMAPINFOHEADER* m_source;
    RECT m_part;
    SIZE m_size;
    std::vector<int32_t> m_columns;               // source byte of each column, -1 outside the picture
    std::vector<NearestRows24To32Group> m_groups; // empty without the byte permute
    bool m_gather = false;                        // eight columns at once without it
    int m_wideFrom = 0, m_wideTo = 0;             // the columns with four bytes inside the row
};

// A run of a row of 32-bit pixels (x .. x + count - 1 of row y) over which a
// picture sits at `place`: black left and right of the place; the part over
// it comes back as the picture's columns x .. x + count - 1 and their pixels.
struct PlacedRun {
    int x = 0, count = 0;
    uint32_t* pixels = nullptr;
};
PlacedRun BlackAroundPlace(const RECT& place, uint32_t* pixels, int x, int y, int count);
